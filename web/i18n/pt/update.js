// Texts of the update check in this language.
export default {
  "Download": "Transferir",
  "Torvane {v} is available": "O Torvane {v} está disponível",
  "You have {c}. The download page has the new version.": "Tem a {c}. A página de transferências tem a nova versão.",
  "Update available": "Atualização disponível",
  "Download the new version": "Transferir a nova versão",
};
