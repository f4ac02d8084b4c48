// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "No se encontró",
  "Access denied": "Acceso denegado",
  "Already exists": "Ya existe",
  "The folder is not empty": "La carpeta no está vacía",
  "The drive is read-only": "La unidad es de solo lectura",
  "The disk is full": "El disco está lleno",
  "The file is in use by another program": "Otro programa está usando el archivo",
  "Bad drive": "Unidad no válida",
  "Invalid path": "Ruta no válida",
  "The path is too long for the system": "La ruta es demasiado larga para el sistema",
  "Is a folder": "Es una carpeta",
  "Not a regular file": "No es un archivo normal",
  "A folder with this name exists": "Ya existe una carpeta con este nombre",
  "Refusing to delete a drive root": "No se puede eliminar la raíz de una unidad",
  "The source and the target are the same file": "El origen y el destino son el mismo archivo",
  "Cannot start the digests": "No se puede iniciar el cálculo de las sumas de comprobación",
  "The command ended without an answer": "El comando terminó sin respuesta",
  "The answer is no longer there": "La respuesta ya no está disponible",
  "No app data folder": "No hay carpeta de datos de la aplicación",
  "Only http(s) links can be opened": "Solo se pueden abrir enlaces http(s)",
};
