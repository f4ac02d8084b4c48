// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "تكبير",
  "Zoom out": "تصغير",
  "Reset zoom (100%)": "إعادة ضبط التكبير (100%)",
  "Larger editor font": "تكبير خط المحرر",
  "Smaller editor font": "تصغير خط المحرر",
  "Reset editor font": "إعادة ضبط خط المحرر",
};
