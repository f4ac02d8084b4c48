// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "Motor de edição clássico (ligar/desligar)",
  "New editor engine on (undo history restarts)": "Novo motor de edição ligado (o histórico de desfazer recomeça)",
  "Classic editor engine on (undo history restarts)": "Motor de edição clássico ligado (o histórico de desfazer recomeça)",
  "Untitled": "Sem título",
};
