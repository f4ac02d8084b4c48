// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "غير موجود",
  "Access denied": "تم رفض الوصول",
  "Already exists": "موجود بالفعل",
  "The folder is not empty": "المجلد ليس فارغًا",
  "The drive is read-only": "محرك الأقراص للقراءة فقط",
  "The disk is full": "القرص ممتلئ",
  "The file is in use by another program": "الملف قيد الاستخدام من قِبل برنامج آخر",
  "Bad drive": "محرك أقراص غير صالح",
  "Invalid path": "مسار غير صالح",
  "The path is too long for the system": "المسار أطول مما يسمح به النظام",
  "Is a folder": "هذا مجلد",
  "Not a regular file": "ليس ملفًا عاديًا",
  "A folder with this name exists": "يوجد مجلد بهذا الاسم بالفعل",
  "Refusing to delete a drive root": "لا يمكن حذف جذر محرك الأقراص",
  "The source and the target are the same file": "المصدر والهدف هما الملف نفسه",
  "Cannot start the digests": "تعذّر بدء حساب المجاميع الاختبارية",
  "The command ended without an answer": "انتهى الأمر دون رد",
  "The answer is no longer there": "لم يعد الرد متاحًا",
  "No app data folder": "لا يوجد مجلد لبيانات التطبيق",
  "Only http(s) links can be opened": "لا يمكن فتح سوى روابط http(s)",
};
