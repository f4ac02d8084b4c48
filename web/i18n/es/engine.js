// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "Motor de edición clásico (activar/desactivar)",
  "New editor engine on (undo history restarts)": "Nuevo motor de edición activado (el historial de deshacer se reinicia)",
  "Classic editor engine on (undo history restarts)": "Motor de edición clásico activado (el historial de deshacer se reinicia)",
  "Untitled": "Sin título",
};
