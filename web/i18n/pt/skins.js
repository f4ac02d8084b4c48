// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "escuro",
  "light": "claro",
  " - custom (Del removes)": " - personalizado (Del remove)",
  "Skins (live preview)": "Temas (pré-visualização ao vivo)",
  "Keep this skin": "Manter este tema",
  "Cancel": "Cancelar",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    'Clique ou use Cima/Baixo para pré-visualizar. Enter ou "Manter este tema" aplica-o. D cria um tema novo; E exporta este.',
  "Accent": "Destaque",
  "OK": "OK",
  "Danger": "Perigo",
  "Bright colours": "Cores claras",
  "Dark blue (default)": "Azul escuro (padrão)",
};
