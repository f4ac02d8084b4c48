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
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "Modo portátil: la configuración, la sesión y el historial se guardan en una carpeta de datos junto al programa.",
  "Torvane failed to start: ": "No se pudo iniciar Torvane: ",
  "Quick access": "Acceso rápido",
  "Drag to resize the sidebar": "Arrastre para cambiar el tamaño de la barra lateral",
};
