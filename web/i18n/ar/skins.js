// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "داكن",
  "light": "فاتح",
  " - custom (Del removes)": " - مخصص (Del للحذف)",
  "Skins (live preview)": "السمات (معاينة مباشرة)",
  "Keep this skin": "الإبقاء على هذه السمة",
  "Cancel": "إلغاء",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    "انقر أو استخدم أعلى/أسفل للمعاينة. يطبقها Enter أو «الإبقاء على هذه السمة». D يصمم سمة جديدة؛ E يصدّر هذه السمة.",
  "Accent": "تمييز",
  "OK": "موافق",
  "Danger": "خطر",
  "Bright colours": "ألوان فاتحة",
  "Dark blue (default)": "أزرق داكن (افتراضي)",
};
