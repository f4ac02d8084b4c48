// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "Zoom avant",
  "Zoom out": "Zoom arrière",
  "Reset zoom (100%)": "Réinitialiser le zoom (100%)",
  "Larger editor font": "Police de l’éditeur plus grande",
  "Smaller editor font": "Police de l’éditeur plus petite",
  "Reset editor font": "Réinitialiser la police de l’éditeur",
};
