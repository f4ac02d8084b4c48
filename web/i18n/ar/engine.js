// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "محرك المحرر الكلاسيكي (تشغيل/إيقاف)",
  "New editor engine on (undo history restarts)": "تم تشغيل محرك المحرر الجديد (يبدأ سجل التراجع من جديد)",
  "Classic editor engine on (undo history restarts)": "تم تشغيل محرك المحرر الكلاسيكي (يبدأ سجل التراجع من جديد)",
  "Untitled": "بلا عنوان",
};
