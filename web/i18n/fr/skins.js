// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "sombre",
  "light": "clair",
  " - custom (Del removes)": " - personnalisé (Suppr pour supprimer)",
  "Skins (live preview)": "Thèmes (aperçu en direct)",
  "Keep this skin": "Garder ce thème",
  "Cancel": "Annuler",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    "Cliquez ou utilisez Haut/Bas pour prévisualiser. Entrée ou « Garder ce thème » l’applique. D crée un nouveau thème ; E exporte celui-ci.",
  "Accent": "Accent",
  "OK": "OK",
  "Danger": "Danger",
  "Bright colours": "Couleurs claires",
  "Dark blue (default)": "Bleu foncé (par défaut)",
};
