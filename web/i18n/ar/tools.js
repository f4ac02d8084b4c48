// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "لم يُعثر على مجلد العمل.",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "لم يُعثر على برنامج طرفية (جُرّبت: x-terminal-emulator، gnome-terminal، konsole، xterm ...).",
  "No language server command": "لا يوجد أمر لخادم اللغة",
  "Unknown language server command": "أمر خادم لغة غير معروف",
  "The language server's folder must be an absolute path": "يجب أن يكون مجلد خادم اللغة مسارًا مطلقًا",
  "The language server is not running": "خادم اللغة لا يعمل",
  "No stdin for the language server": "لا يوجد إدخال قياسي لخادم اللغة",
  "No stdout for the language server": "لا يوجد إخراج قياسي لخادم اللغة",
  "Cannot write to the language server: it stopped reading its input and was stopped": "تعذّرت الكتابة إلى خادم اللغة: توقف عن قراءة مدخلاته فأُوقف",
};
