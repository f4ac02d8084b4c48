// Texts of the language-server client in this language.
export default {
  "Language server on": "Servidor de lenguaje activado",
  "Language server off": "Servidor de lenguaje desactivado",
  "The language server for {language} exited.": "El servidor de lenguaje de {language} terminó.",
  "The language server was stopped.": "Se detuvo el servidor de lenguaje.",
  "The language server did not answer in time.": "El servidor de lenguaje no respondió a tiempo.",
  "Cannot start the language server for {language}: {error}": "No se puede iniciar el servidor de lenguaje de {language}: {error}",
  "Turn the language server on first (Config > Settings).": "Active primero el servidor de lenguaje (Configuración > Ajustes).",
  "No language server for {language}.": "No hay servidor de lenguaje para {language}.",
  "The language server for {language} cannot do this.": "El servidor de lenguaje de {language} no puede hacer esto.",
  "No definition found.": "No se encontró ninguna definición.",
  "Nothing to rename here.": "No hay nada que renombrar aquí.",
  "Cannot open {name}.": "No se puede abrir {name}.",
  "Rename symbol": "Renombrar símbolo",
  "New name:": "Nombre nuevo:",
  "{n} change in {files} file(s): review and save.": "{n} cambio en {files} archivo(s): revise y guarde.",
  "{n} changes in {files} file(s): review and save.": "{n} cambios en {files} archivo(s): revise y guarde.",
};
