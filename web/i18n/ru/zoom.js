// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "Увеличить",
  "Zoom out": "Уменьшить",
  "Reset zoom (100%)": "Сбросить масштаб (100%)",
  "Larger editor font": "Увеличить шрифт редактора",
  "Smaller editor font": "Уменьшить шрифт редактора",
  "Reset editor font": "Сбросить шрифт редактора",
};
