// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "No se encontró la carpeta de trabajo.",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "No se encontró ningún programa de terminal (probados: x-terminal-emulator, gnome-terminal, konsole, xterm ...).",
  "No language server command": "No hay ninguna orden de servidor de lenguaje",
  "Unknown language server command": "Orden de servidor de lenguaje desconocida",
  "The language server's folder must be an absolute path": "La carpeta del servidor de lenguaje debe ser una ruta absoluta",
  "The language server is not running": "El servidor de lenguaje no se está ejecutando",
  "No stdin for the language server": "El servidor de lenguaje no tiene entrada estándar",
  "No stdout for the language server": "El servidor de lenguaje no tiene salida estándar",
  "Cannot write to the language server: it stopped reading its input and was stopped":
    "No se puede escribir en el servidor de lenguaje: dejó de leer su entrada y se detuvo",
};
