// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "A pesquisa foi interrompida: a expressão regular está demorando demais. Tente um padrão mais simples.",
};
