// Texts of this area in this language: English text -> translation.
// Local history, EditorConfig and the workspace tree.
export default {
  ".editorconfig files are used": "Se usan los archivos .editorconfig",
  ".editorconfig files are ignored": "Se ignoran los archivos .editorconfig",
  "before Replace in files": "antes de Reemplazar en archivos",
  "before a save": "antes de guardar",
  "This version is no longer available.": "Esta versión ya no está disponible.",
  "Too different from the current text to show the changes; it can still be restored.":
    "Demasiado distinta del texto actual para mostrar los cambios; aun así se puede restaurar.",
  "Same as the current text.": "Igual que el texto actual.",
  "Since this version: +{a} lines, -{r} lines (green = in the current text, red = only in this version)":
    "Desde esta versión: +{a} líneas, -{r} líneas (verde = en el texto actual, rojo = solo en esta versión)",
  "line": "línea",
  "Versions": "Versiones",
  "File history: {name}": "Historial del archivo: {name}",
  "Restore this version": "Restaurar esta versión",
  "The huge-file viewer keeps no history: the file is never changed here.":
    "El visor de archivos enormes no guarda historial: el archivo nunca se modifica aquí.",
  "The hex viewer keeps no history: the file is never changed here.": "El visor hexadecimal no guarda historial: el archivo nunca se modifica aquí.",
  '"{name}" is not saved to a file yet: there is no history.': '"{name}" aún no está guardado en un archivo: no hay historial.',
  'No earlier version of "{name}" yet. Torvane keeps the version on disk each time it saves over it.':
    'Aún no hay ninguna versión anterior de "{name}". Torvane guarda la versión del disco cada vez que la sobrescribe.',
  "Local history is off (Settings > Files).": "El historial local está desactivado (Ajustes > Archivos).",
  "Version restored in the tab. Save to write it to the file, or Ctrl+Z to go back.":
    "Versión restaurada en la pestaña. Guarde para escribirla en el archivo, o Ctrl+Z para volver atrás.",
  "Delete local history": "Eliminar el historial local",
  "Delete every kept version of every file? The files themselves are not touched.":
    "¿Eliminar todas las versiones guardadas de todos los archivos? Los archivos en sí no se tocan.",
  "Delete": "Eliminar",
  "Local history deleted.": "Historial local eliminado.",
  "A workspace needs the desktop app.": "Un espacio de trabajo necesita la aplicación de escritorio.",
  "Open a folder as a workspace": "Abrir una carpeta como espacio de trabajo",
  "Workspace: {path}": "Espacio de trabajo: {path}",
  "click to show or hide the sidebar": "clic para mostrar u ocultar la barra lateral",
  "Workspace: {name}": "Espacio de trabajo: {name}",
  "Workspace closed: {name}": "Espacio de trabajo cerrado: {name}",
  "No folder is open. Files > Open folder... starts a workspace.": "No hay ninguna carpeta abierta. Archivos > Abrir carpeta... inicia un espacio de trabajo.",
  'A name cannot contain \\ / : * ? " < > |.': 'Un nombre no puede contener \\ / : * ? " < > |.',
  "New file...": "Nuevo archivo...",
  "New folder...": "Nueva carpeta...",
  "Refresh": "Actualizar",
  "Collapse all": "Contraer todo",
  "Workspace files": "Archivos del espacio de trabajo",
  "This folder is empty.": "Esta carpeta está vacía.",
  "Open this folder?": "¿Abrir esta carpeta?",
  '"{name}" usually holds thousands of files (dependencies or build output). Opening it in the tree can be slow.':
    '"{name}" suele contener miles de archivos (dependencias o resultados de compilación). Abrirla en el árbol puede ser lento.',
  "New folder": "Nueva carpeta",
  "New file": "Nuevo archivo",
  "Name:": "Nombre:",
  '"{name}" already exists here.': '"{name}" ya existe aquí.',
  "Rename": "Cambiar nombre",
  "New name:": "Nuevo nombre:",
  "This file cannot be renamed here.": "Este archivo no se puede renombrar aquí.",
  'Delete the folder "{name}" and everything in it? It goes to the recycle bin when the system has one.':
    '¿Eliminar la carpeta "{name}" y todo su contenido? Va a la papelera cuando el sistema tiene una.',
  'Delete "{name}"? It goes to the recycle bin when the system has one.': '¿Eliminar "{name}"? Va a la papelera cuando el sistema tiene una.',
  "{n} open tab is in there: it keeps its text, but saving it will write the file back.":
    "{n} pestaña abierta está ahí: conserva su texto, pero guardarla volverá a escribir el archivo.",
  "{n} open tabs are in there: they keep their text, but saving one will write the file back.":
    "{n} pestañas abiertas están ahí: conservan su texto, pero guardar una volverá a escribir el archivo.",
  "Rename...": "Cambiar nombre...",
  "Delete...": "Eliminar...",
  "Copy path": "Copiar ruta",
  "Show in the file manager": "Mostrar en el gestor de archivos",
};
