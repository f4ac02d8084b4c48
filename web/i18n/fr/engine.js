// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "Moteur d’édition classique (activer/désactiver)",
  "New editor engine on (undo history restarts)": "Nouveau moteur d’édition activé (l’historique d’annulation repart de zéro)",
  "Classic editor engine on (undo history restarts)": "Moteur d’édition classique activé (l’historique d’annulation repart de zéro)",
  "Untitled": "Sans titre",
};
