// Texts of the update check in this language.
export default {
  "Download": "Descargar",
  "Torvane {v} is available": "Torvane {v} está disponible",
  "You have {c}. The download page has the new version.": "Tiene la {c}. La página de descargas tiene la nueva versión.",
  "Update available": "Actualización disponible",
  "Download the new version": "Descargar la nueva versión",
};
