// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "No se pudo guardar la copia de la sesión: {msg}",
  "Backups in web storage": "Copias en el almacenamiento web",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "No se puede escribir en la carpeta de copias ({msg}); el texto sin guardar se conserva en el almacenamiento de la vista web hasta que se pueda.",
  "Reopening your tabs...": "Reabriendo tus pestañas...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    "El texto sin guardar de «{name}» no se pudo leer ahora; su copia se conserva para el próximo inicio.",
  "{n} tab of the last session could not be restored.": "{n} pestaña de la última sesión no se pudo restaurar.",
  "{n} tabs of the last session could not be restored.": "{n} pestañas de la última sesión no se pudieron restaurar.",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    "Los cambios sin guardar de «{name}» no se pudieron recuperar; la pestaña muestra el archivo del disco.",
  "Torvane will reopen your tabs, unsaved changes included": "Torvane volverá a abrir tus pestañas, incluidos los cambios sin guardar",
  "Forget unsaved changes?": "¿Olvidar los cambios sin guardar?",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "Una copia guarda el texto sin guardar de {n} pestaña. Al desactivar esto se borra para siempre.",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "Hay copias con el texto sin guardar de {n} pestañas. Al desactivar esto se borran para siempre.",
  "Switch off": "Desactivar",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "Las pestañas abiertas ya no se recuerdan; Torvane preguntará por los cambios sin guardar al salir",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    "«{name}» fue borrado o movido por otro programa. La pestaña se mantiene: guárdala para volver a escribir el archivo.",
  '"{name}" was deleted or moved by another program.': "«{name}» fue borrado o movido por otro programa.",
  "File changed on disk": "Archivo cambiado en el disco",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    "«{name}» fue cambiado por otro programa y aquí tiene cambios sin guardar. ¿Mantener tu versión o recargar el archivo del disco?",
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    "«{name}» es un enlace que otro programa apuntó a otro archivo, «{target}», y aquí tiene cambios sin guardar. ¿Mantener tu versión (al guardar se escribe en ese archivo) o recargar ese archivo?",
  "Keep mine": "Mantener la mía",
  "Reload from disk": "Recargar del disco",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    "«{name}» ha vuelto al disco con otro contenido; tu versión en la pestaña se mantiene sin guardar.",
  '"{name}" was changed by another program and has been reloaded.': "«{name}» fue cambiado por otro programa y se ha recargado.",
  "Files changed by other programs are reloaded": "Los archivos cambiados por otros programas se recargan",
  "Files changed by other programs are no longer checked": "Los archivos cambiados por otros programas ya no se comprueban",
  "Close this browser tab or window to exit.": "Cierra esta pestaña o ventana del navegador para salir.",
  "Settings not kept": "Ajustes sin guardar",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "No se puede escribir en el almacenamiento de la vista web ({msg}); los ajustes y la lista de pestañas abiertas no se guardan hasta que se pueda, y mientras tanto no se borra ninguna copia del texto sin guardar.",
  "Unsaved text found": "Texto sin guardar encontrado",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "Una copia de texto sin guardar no está en la lista de pestañas que guardó la última sesión. ¿Abrirla en una pestaña nueva?",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "{n} copias de texto sin guardar no están en la lista de pestañas que guardó la última sesión. ¿Abrirlas en pestañas nuevas?",
  "Recovered text": "Texto recuperado",
};
