// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "oscuro",
  "light": "claro",
  " - custom (Del removes)": " - personalizado (Supr lo elimina)",
  "Skins (live preview)": "Temas (vista previa en vivo)",
  "Keep this skin": "Conservar este tema",
  "Cancel": "Cancelar",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    "Haga clic o use Arriba/Abajo para previsualizar. Intro o «Conservar este tema» lo aplica. D diseña un tema nuevo; E exporta este.",
  "Accent": "Acento",
  "OK": "OK",
  "Danger": "Peligro",
  "Bright colours": "Colores claros",
  "Dark blue (default)": "Azul oscuro (predeterminado)",
};
