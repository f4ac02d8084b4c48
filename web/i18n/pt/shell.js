// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "Isto requer o aplicativo para desktop.",
  "Cancelled": "Cancelado",
  "Close": "Fechar",
  "OK": "OK",
  "Cancel": "Cancelar",
  "Type to filter...": "Digite para filtrar...",
  "Nothing matches.": "Nada corresponde.",
  "Preparing...": "Preparando...",
  "Cancel (Esc)": "Cancelar (Esc)",
  "{done} / {total} items": "{done} / {total} itens",
  "{done} / {total} bytes": "{done} / {total} bytes",
  "Portable": "Portátil",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "Modo portátil: as configurações, a sessão e o histórico ficam em uma pasta de dados ao lado do programa.",
  "Torvane failed to start: ": "Falha ao iniciar o Torvane: ",
  "Quick access": "Acesso rápido",
  "Drag to resize the sidebar": "Arraste para redimensionar a barra lateral",
};
