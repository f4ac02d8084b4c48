// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "تعذّر حفظ النسخة الاحتياطية للجلسة: {msg}",
  "Backups in web storage": "النسخ الاحتياطية في تخزين الويب",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "تتعذر الكتابة في مجلد النسخ الاحتياطية ({msg})؛ يُحفظ النص غير المحفوظ في تخزين عارض الويب إلى أن تصبح الكتابة ممكنة.",
  "Reopening your tabs...": "جارٍ إعادة فتح ألسنتك...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    'تعذّرت قراءة النص غير المحفوظ في "{name}" الآن؛ ستبقى نسخته الاحتياطية حتى التشغيل التالي.',
  "{n} tab of the last session could not be restored.": "تعذّرت استعادة {n} لسان من الجلسة الأخيرة.",
  "{n} tabs of the last session could not be restored.": "تعذّرت استعادة {n} ألسنة من الجلسة الأخيرة.",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    'تعذّرت استعادة التغييرات غير المحفوظة في "{name}"؛ يعرض اللسان الملف الموجود على القرص.',
  "Torvane will reopen your tabs, unsaved changes included": "سيعيد Torvane فتح ألسنتك، بما فيها التغييرات غير المحفوظة",
  "Forget unsaved changes?": "نسيان التغييرات غير المحفوظة؟",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "تحتفظ نسخة احتياطية بالنص غير المحفوظ لـ {n} لسان. إيقاف هذا الخيار يحذفها نهائيًا.",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "تحتفظ النسخ الاحتياطية بالنص غير المحفوظ لـ {n} ألسنة. إيقاف هذا الخيار يحذفها نهائيًا.",
  "Switch off": "إيقاف",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "لم تعد الألسنة المفتوحة محفوظة؛ سيسأل Torvane عن التغييرات غير المحفوظة عند الخروج",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    'حذف برنامج آخر "{name}" أو نقله. يبقى اللسان مفتوحًا: احفظه لكتابة الملف من جديد.',
  '"{name}" was deleted or moved by another program.': 'حذف برنامج آخر "{name}" أو نقله.',
  "File changed on disk": "تغيّر الملف على القرص",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    'غيّر برنامج آخر "{name}"، وفيه هنا تغييرات غير محفوظة. هل تُبقي نسختك أم تعيد تحميل الملف من القرص؟',
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    "«{name}» رابط وجّهه برنامج آخر إلى ملف آخر، «{target}»، وفيه هنا تغييرات غير محفوظة. هل تُبقي نسختك (يكتبها الحفظ في ذلك الملف) أم تعيد تحميل ذلك الملف؟",
  "Keep mine": "إبقاء نسختي",
  "Reload from disk": "إعادة التحميل من القرص",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    'عاد "{name}" إلى القرص بمحتوى مختلف؛ تبقى نسختك في اللسان غير محفوظة.',
  '"{name}" was changed by another program and has been reloaded.': 'غيّر برنامج آخر "{name}" وأُعيد تحميله.',
  "Files changed by other programs are reloaded": "يُعاد تحميل الملفات التي تغيّرها برامج أخرى",
  "Files changed by other programs are no longer checked": "لم تعد الملفات التي تغيّرها برامج أخرى تُفحص",
  "Close this browser tab or window to exit.": "أغلق لسان المتصفح أو نافذته هذه للخروج.",
  "Settings not kept": "الإعدادات لا تُحفظ",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "لا يمكن الكتابة في تخزين عارض الويب ({msg})؛ لا تُحفظ الإعدادات ولا قائمة الألسنة المفتوحة حتى يصبح ذلك ممكنًا، ولا تُحذف أي نسخة احتياطية من النص غير المحفوظ في هذه الأثناء.",
  "Unsaved text found": "عُثر على نص غير محفوظ",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "توجد نسخة احتياطية من نص غير محفوظ ليست في قائمة الألسنة التي حفظتها الجلسة الأخيرة. هل تفتحها في لسان جديد؟",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "{n} من النسخ الاحتياطية لنص غير محفوظ ليست في قائمة الألسنة التي حفظتها الجلسة الأخيرة. هل تفتحها في ألسنة جديدة؟",
  "Recovered text": "نص مستعاد",
};
