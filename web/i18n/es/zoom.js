// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "Acercar",
  "Zoom out": "Alejar",
  "Reset zoom (100%)": "Restablecer zoom (100%)",
  "Larger editor font": "Fuente del editor más grande",
  "Smaller editor font": "Fuente del editor más pequeña",
  "Reset editor font": "Restablecer fuente del editor",
};
