// Texts of the update check in this language.
export default {
  "Download": "تنزيل",
  "Torvane {v} is available": "Torvane {v} متاح",
  "You have {c}. The download page has the new version.": "لديك الإصدار {c}. صفحة التنزيل فيها الإصدار الجديد.",
  "Update available": "يتوفر تحديث",
  "Download the new version": "تنزيل الإصدار الجديد",
};
