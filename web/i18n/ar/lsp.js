// Texts of the language-server client in this language.
export default {
  "Language server on": "تم تشغيل خادم اللغة",
  "Language server off": "تم إيقاف خادم اللغة",
  "The language server for {language} exited.": "انتهى خادم اللغة الخاص بـ {language}.",
  "The language server was stopped.": "تم إيقاف خادم اللغة.",
  "The language server did not answer in time.": "لم يستجب خادم اللغة في الوقت المحدد.",
  "Cannot start the language server for {language}: {error}": "تعذّر تشغيل خادم اللغة الخاص بـ {language}: {error}",
  "Turn the language server on first (Config > Settings).": "شغّل خادم اللغة أولاً (الإعداد > الإعدادات).",
  "No language server for {language}.": "لا يوجد خادم لغة لـ {language}.",
  "The language server for {language} cannot do this.": "لا يستطيع خادم اللغة الخاص بـ {language} القيام بهذا.",
  "No definition found.": "لم يُعثر على تعريف.",
  "Nothing to rename here.": "لا يوجد ما يُعاد تسميته هنا.",
  "Cannot open {name}.": "تعذّر فتح {name}.",
  "Rename symbol": "إعادة تسمية الرمز",
  "New name:": "الاسم الجديد:",
  "{n} change in {files} file(s): review and save.": "{n} تغيير في {files} ملف(ات): راجِع واحفظ.",
  "{n} changes in {files} file(s): review and save.": "{n} تغييرات في {files} ملف(ات): راجِع واحفظ.",
};
