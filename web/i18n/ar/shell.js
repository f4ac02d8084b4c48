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
  "Portable mode: settings, session and history are kept in a data folder next to the program.":
    "الوضع المحمول: تُحفظ الإعدادات والجلسة والسجل في مجلد بيانات بجوار البرنامج.",
  "Torvane failed to start: ": "تعذّر بدء تشغيل Torvane: ",
  "Quick access": "وصول سريع",
  "Drag to resize the sidebar": "اسحب لتغيير حجم الشريط الجانبي",
  // Help, the guide and the About box
  "A fast, professional, skinnable text and code editor.": "محرر نصوص وشيفرات سريع واحترافي وقابل لتغيير المظهر.",
  "Built on web technology (CodeMirror 6 in a native web view) and made for Windows, macOS and Linux.":
    "مبني على تقنيات الويب (CodeMirror 6 في عرض ويب أصلي) ومصمم لأنظمة Windows وmacOS وLinux.",
  "Contents": "المحتويات",
  "Everything works from the keyboard. Shortcuts can be changed in Config > Edit keyboard shortcuts.":
    "كل شيء يعمل من لوحة المفاتيح. يمكن تغيير الاختصارات من الإعدادات > تحرير اختصارات لوحة المفاتيح.",
  "Torvane help": "مساعدة Torvane",
  "Version {v}": "الإصدار {v}",
  // The file-associations dialog
  "Associate selected": "ربط المحدد",
  "Associated": "تم الربط",
  "Associations are per-user and need no administrator rights. Windows may ask you to confirm protected file types. The original handlers are backed up before any change and can be restored here.":
    "الارتباطات خاصة بكل مستخدم ولا تحتاج إلى صلاحيات المسؤول. قد يطلب Windows تأكيد أنواع الملفات المحمية. يتم حفظ نسخة من المعالجات الأصلية قبل أي تغيير ويمكن استعادتها هنا.",
  "Config and data": "الإعدادات والبيانات",
  "File associations": "ارتباطات الملفات",
  "File associations can only be managed by the desktop app on Windows.": "لا يمكن إدارة ارتباطات الملفات إلا من تطبيق سطح المكتب على Windows.",
  "Nothing to do.": "لا شيء للقيام به.",
  "Restore all originals": "استعادة كل الأصليات",
  "Restore selected": "استعادة المحدد",
  "Restored": "تمت الاستعادة",
  "Select none": "إلغاء تحديد الكل",
  "Source code": "الشيفرة المصدرية",
  "Text documents": "مستندات نصية",
  "Web and markup": "الويب والترميز",
  "changed by another app": "غيّره تطبيق آخر",
  "no default app": "لا يوجد تطبيق افتراضي",
  "none": "لا شيء",
  "opened with Torvane": "يُفتح بـ Torvane",
  "original: {n}": "الأصلي: {n}",
  "unknown": "غير معروف",
  "{n} failed: {list}": "فشل {n}: {list}",
  "{verb}: {list}": "{verb}: {list}",
  // The settings dialog
  "0 turns it off. Files saved on disk are saved again while they have unsaved changes; tabs without a file are left alone.":
    "0 يوقفه. تُحفظ الملفات المحفوظة على القرص مجدداً ما دامت فيها تغييرات غير محفوظة؛ وتُترك التبويبات بلا ملف كما هي.",
  "A command line in the status bar: type a command name and press Enter.": "سطر أوامر في شريط الحالة: اكتب اسم أمر واضغط Enter.",
  "A scaled-down view of the whole document on the right; click it to jump.": "عرض مصغّر للمستند كله على اليمين؛ انقر للانتقال.",
  "Appearance": "المظهر",
  "Autosave every N minutes": "حفظ تلقائي كل N دقيقة",
  "Autosave when the window loses the focus": "حفظ تلقائي عند فقدان النافذة للتركيز",
  "Classic (1.2)": "الكلاسيكي (1.2)",
  "Closing Torvane asks nothing; the next start brings everything back.": "إغلاق Torvane لا يسأل شيئاً؛ التشغيل التالي يعيد كل شيء.",
  "Delete all local history...": "حذف كل السجل المحلي...",
  "Edit keyboard shortcuts...": "تحرير اختصارات لوحة المفاتيح...",
  "Editor": "المحرر",
  "Editor engine": "محرك المحرر",
  "Encoding of new files": "ترميز الملفات الجديدة",
  "Enter selects; Torvane restarts in that language.": "Enter للاختيار؛ يعيد Torvane التشغيل بتلك اللغة.",
  "Everything grows, like Ctrl+ / Ctrl- in a browser. The editor font has its own size (Editor).":
    "يكبر كل شيء، مثل Ctrl+ / Ctrl- في المتصفح. لخط المحرر حجمه الخاص (المحرر).",
  "Files > File history shows them and restores one. Kept in Torvane, not next to your files.":
    "الملفات > سجل الملف يعرضها ويستعيد أحدها. تُحفظ في Torvane وليس بجوار ملفاتك.",
  "Font size": "حجم الخط",
  "Intellisense from a language server (typescript-language-server, pylsp, rust-analyzer...) installed on the PATH.":
    "إكمال ذكي من خادم لغة (typescript-language-server وpylsp وrust-analyzer...) مثبت على PATH.",
  "Interface language...": "لغة الواجهة...",
  "Keep the versions Torvane saves over (local history)": "الاحتفاظ بالإصدارات التي يكتب Torvane فوقها (السجل المحلي)",
  "Keys and system": "المفاتيح والنظام",
  "Line endings of new files": "نهايات الأسطر للملفات الجديدة",
  "Marks the words a 163,000-word English dictionary does not know, in plain text, Markdown, HTML, LaTeX and similar files. Right-click a marked word for suggestions.":
    "يميّز الكلمات التي لا يعرفها قاموس إنجليزي من 163,000 كلمة، في النص العادي وMarkdown وHTML وLaTeX والملفات المشابهة. انقر بزر الفأرة الأيمن على كلمة مميزة للاقتراحات.",
  "New (recommended)": "الجديد (موصى به)",
  "Open file types with Torvane from Explorer (desktop app).": "فتح أنواع الملفات بـ Torvane من المستكشف (تطبيق سطح المكتب).",
  "Open the same folder again at start": "فتح المجلد نفسه مجدداً عند البدء",
  "Reload files changed by other programs": "إعادة تحميل الملفات التي غيّرتها برامج أخرى",
  "Remember open tabs and unsaved changes": "تذكّر التبويبات المفتوحة والتغييرات غير المحفوظة",
  "Reset": "إعادة الضبط",
  "Reset all settings...": "إعادة ضبط كل الإعدادات...",
  "Reset settings": "إعادة ضبط الإعدادات",
  "Reset skin, shortcuts, font size and remembered files? Your documents are not touched.":
    "إعادة ضبط المظهر والاختصارات وحجم الخط والملفات المحفوظة؟ لن تُمس مستنداتك.",
  "Reset this section": "إعادة ضبط هذا القسم",
  "Settings": "الإعدادات",
  "Skin, shortcuts, font size, recent files... Your open tabs and documents are kept.":
    "المظهر والاختصارات وحجم الخط والملفات الأخيرة... تبقى تبويباتك المفتوحة ومستنداتك.",
  "The classic engine is the one of Torvane 1.2: no folding, completion or clones. The undo history restarts when switching.":
    "المحرك الكلاسيكي هو محرك Torvane 1.2: بلا طي ولا إكمال ولا نسخ. يبدأ سجل التراجع من جديد عند التبديل.",
  "The file and the symbol under the caret, above the text.": "الملف والرمز تحت المؤشر، فوق النص.",
  "The functions, types and headings of the file, in the sidebar; click one to jump to it.":
    "الدوال والأنواع والعناوين في الملف، في الشريط الجانبي؛ انقر على أحدها للانتقال إليه.",
  "The workspace folder, its open folders and the sidebar come back with the tabs.": "يعود مجلد مساحة العمل ومجلداته المفتوحة والشريط الجانبي مع التبويبات.",
  "Torvane restarts in that language; your tabs come back.": "يعيد Torvane التشغيل بتلك اللغة؛ تعود تبويباتك.",
  "Use .editorconfig files": "استخدام ملفات .editorconfig",
  "Use the shortcuts you know: Notepad++ (Ctrl+Q comment, Ctrl+Shift+L delete line...) or VS Code (Ctrl+D next occurrence, Alt+Up/Down move line...). Your own changes stay on top.":
    "استخدم الاختصارات التي تعرفها: Notepad++ (Ctrl+Q للتعليق، Ctrl+Shift+L لحذف السطر...) أو VS Code (Ctrl+D للتكرار التالي، Alt+Up/Down لنقل السطر...). تبقى تغييراتك أنت في المقدمة.",
  "Versions kept per file": "الإصدارات المحفوظة لكل ملف",
  "Window zoom": "تكبير النافذة",
  "Words of the document and the language after 2 letters; Ctrl+Space any time.": "كلمات المستند واللغة بعد حرفين؛ Ctrl+Space في أي وقت.",
  "Your own commands in the Tools menu: run the file with Python, git status... with a shortcut each.":
    "أوامرك الخاصة في قائمة الأدوات: تشغيل الملف بـ Python، git status... لكل منها اختصار.",
  "Indentation, line endings and clean-ups on save from the project's .editorconfig":
    "المسافات البادئة ونهايات الأسطر والتنظيف عند الحفظ من ملف .editorconfig للمشروع",
};
