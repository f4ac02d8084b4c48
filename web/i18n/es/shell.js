// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "Esto requiere la aplicación de escritorio.",
  "Cancelled": "Cancelado",
  "Close": "Cerrar",
  "OK": "Aceptar",
  "Cancel": "Cancelar",
  "Type to filter...": "Escriba para filtrar...",
  "Nothing matches.": "No hay coincidencias.",
  "Preparing...": "Preparando...",
  "Cancel (Esc)": "Cancelar (Esc)",
  "{done} / {total} items": "{done} / {total} elementos",
  "{done} / {total} bytes": "{done} / {total} bytes",
  "Portable": "Portátil",
  "Portable mode: settings, session and history are kept in a data folder next to the program.":
    "Modo portátil: la configuración, la sesión y el historial se guardan en una carpeta de datos junto al programa.",
  "Torvane failed to start: ": "No se pudo iniciar Torvane: ",
  "Quick access": "Acceso rápido",
  "Drag to resize the sidebar": "Arrastre para cambiar el tamaño de la barra lateral",
  // Help, the guide and the About box
  "A fast, professional, skinnable text and code editor.": "Un editor de texto y código rápido, profesional y personalizable con temas.",
  "Built on web technology (CodeMirror 6 in a native web view) and made for Windows, macOS and Linux.":
    "Hecho con tecnología web (CodeMirror 6 en una vista web nativa) para Windows, macOS y Linux.",
  "Contents": "Contenido",
  "Everything works from the keyboard. Shortcuts can be changed in Config > Edit keyboard shortcuts.":
    "Todo funciona desde el teclado. Los atajos se cambian en Configuración > Editar atajos de teclado.",
  "Torvane help": "Ayuda de Torvane",
  "Version {v}": "Versión {v}",
  // The file-associations dialog
  "Associate selected": "Asociar los seleccionados",
  "Associated": "Asociados",
  "Associations are per-user and need no administrator rights. Windows may ask you to confirm protected file types. The original handlers are backed up before any change and can be restored here.":
    "Las asociaciones son por usuario y no necesitan derechos de administrador. Windows puede pedirle que confirme los tipos de archivo protegidos. Los programas originales se guardan antes de cualquier cambio y pueden restaurarse aquí.",
  "Config and data": "Configuración y datos",
  "File associations": "Asociaciones de archivos",
  "File associations can only be managed by the desktop app on Windows.":
    "Las asociaciones de archivos solo se gestionan desde la aplicación de escritorio en Windows.",
  "Nothing to do.": "Nada que hacer.",
  "Restore all originals": "Restaurar todos los originales",
  "Restore selected": "Restaurar los seleccionados",
  "Restored": "Restaurados",
  "Select none": "No seleccionar nada",
  "Source code": "Código fuente",
  "Text documents": "Documentos de texto",
  "Web and markup": "Web y marcado",
  "changed by another app": "cambiado por otra aplicación",
  "no default app": "sin aplicación predeterminada",
  "none": "ninguno",
  "opened with Torvane": "se abre con Torvane",
  "original: {n}": "original: {n}",
  "unknown": "desconocido",
  "{n} failed: {list}": "{n} fallaron: {list}",
  "{verb}: {list}": "{verb}: {list}",
  // The settings dialog
  "0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.":
    "0 lo desactiva. Los archivos guardados en disco se guardan de nuevo mientras tengan cambios sin guardar; las pestañas sin archivo no se tocan.",
  "A command line in the status bar: type a command name and press Enter.":
    "Una línea de órdenes en la barra de estado: escriba el nombre de una orden y pulse Intro.",
  "A scaled-down view of the whole document on the right; click it to jump.": "Una vista reducida de todo el documento a la derecha; haga clic para saltar.",
  "Appearance": "Apariencia",
  "Autosave every N minutes": "Guardar automáticamente cada N minutos",
  "Autosave when the window loses the focus": "Guardar automáticamente cuando la ventana pierde el foco",
  "Classic (1.2)": "Clásico (1.2)",
  "Closing Torvane asks nothing; the next start brings everything back.": "Cerrar Torvane no pregunta nada; el siguiente inicio lo recupera todo.",
  "Delete all local history...": "Eliminar todo el historial local...",
  "Edit keyboard shortcuts...": "Editar atajos de teclado...",
  "Editor": "Editor",
  "Editor engine": "Motor del editor",
  "Encoding of new files": "Codificación de los archivos nuevos",
  "Enter selects; Torvane restarts in that language.": "Intro selecciona; Torvane se reinicia en ese idioma.",
  "Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).":
    "Todo crece, como Ctrl+ / Ctrl- en un navegador. La letra del editor tiene su propio tamaño (Editor).",
  "Files > File history shows them and restores one. Kept in Torvane, not next to your files.":
    "Archivos > Historial del archivo los muestra y restaura uno. Se guardan en Torvane, no junto a sus archivos.",
  "Font size": "Tamaño de letra",
  "Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.":
    "Intellisense de un servidor de lenguaje (typescript-language-server, pylsp, rust-analyzer...) instalado en el PATH.",
  "Interface language...": "Idioma de la interfaz...",
  "Keep the versions Torvane saves over (local history)": "Conservar las versiones que Torvane sobrescribe (historial local)",
  "Keys and system": "Teclas y sistema",
  "Line endings of new files": "Finales de línea de los archivos nuevos",
  "Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.":
    "Marca las palabras que un diccionario inglés de 163.000 palabras no conoce, en texto plano, Markdown, HTML, LaTeX y archivos similares. Haga clic derecho en una palabra marcada para ver sugerencias.",
  "New (recommended)": "Nuevo (recomendado)",
  "Open file types with Torvane from Explorer (desktop app).": "Abrir tipos de archivo con Torvane desde el Explorador (aplicación de escritorio).",
  "Open the same folder again at start": "Abrir la misma carpeta al iniciar",
  "Reload files changed by other programs": "Recargar los archivos que cambian otros programas",
  "Remember open tabs and unsaved changes": "Recordar las pestañas abiertas y los cambios sin guardar",
  "Reset": "Restablecer",
  "Reset all settings...": "Restablecer todos los ajustes...",
  "Reset settings": "Restablecer los ajustes",
  "Reset skin, shortcuts, font size and remembered files? Your documents are not touched.":
    "¿Restablecer tema, atajos, tamaño de letra y archivos recordados? Sus documentos no se tocan.",
  "Reset this section": "Restablecer esta sección",
  "Settings": "Ajustes",
  "Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.":
    "Tema, atajos, tamaño de letra, archivos recientes... Sus pestañas abiertas y documentos se conservan.",
  "The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.":
    "El motor clásico es el de Torvane 1.2: sin plegado, autocompletado ni clones. El historial de deshacer se reinicia al cambiar.",
  "The file and the symbol under the caret, above the text.": "El archivo y el símbolo bajo el cursor, encima del texto.",
  "The functions, types and headings of the file, in the sidebar; click one to jump to it.":
    "Las funciones, tipos y títulos del archivo, en la barra lateral; haga clic en uno para saltar a él.",
  "The workspace folder, its open folders and the sidebar come back with the tabs.":
    "La carpeta del espacio de trabajo, sus carpetas abiertas y la barra lateral vuelven con las pestañas.",
  "Torvane restarts in that language; your tabs come back.": "Torvane se reinicia en ese idioma; sus pestañas vuelven.",
  "Use .editorconfig files": "Usar archivos .editorconfig",
  "Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.":
    "Use los atajos que conoce: Notepad++ (Ctrl+Q comentar, Ctrl+Shift+L borrar línea...) o VS Code (Ctrl+D siguiente aparición, Alt+Arriba/Abajo mover línea...). Sus propios cambios prevalecen.",
  "Versions kept per file": "Versiones guardadas por archivo",
  "Window zoom": "Zoom de la ventana",
  "Words of the document and the language after 2 letters; Ctrl+Space any time.":
    "Palabras del documento y del lenguaje tras 2 letras; Ctrl+Espacio en cualquier momento.",
  "Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.":
    "Sus propias órdenes en el menú Herramientas: ejecutar el archivo con Python, git status... cada una con su atajo.",
  "Indentation, line endings and clean-ups on save from the project's .editorconfig":
    "Sangría, finales de línea y limpieza al guardar según el .editorconfig del proyecto",
};
