// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "يتطلب هذا تطبيق سطح المكتب.",
  "Cancelled": "أُلغي",
  "Close": "إغلاق",
  "OK": "موافق",
  "Cancel": "إلغاء",
  "Type to filter...": "اكتب للتصفية...",
  "Nothing matches.": "لا توجد نتائج مطابقة.",
  "Preparing...": "جارٍ التحضير...",
  "Cancel (Esc)": "إلغاء (Esc)",
  "{done} / {total} items": "{done} / {total} عنصر",
  "{done} / {total} bytes": "{done} / {total} بايت",
  "Portable": "محمول",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "الوضع المحمول: تُحفظ الإعدادات والجلسة والسجل في مجلد بيانات بجوار البرنامج.",
  "Torvane failed to start: ": "تعذّر بدء تشغيل Torvane: ",
  "Quick access": "وصول سريع",
  "Drag to resize the sidebar": "اسحب لتغيير حجم الشريط الجانبي",
};
