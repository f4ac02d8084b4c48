// Texts of the language-server client in this language.
export default {
  "Language server on": "ভাষা সার্ভার চালু",
  "Language server off": "ভাষা সার্ভার বন্ধ",
  "The language server for {language} exited.": "{language}-এর ভাষা সার্ভার বন্ধ হয়ে গেছে।",
  "The language server was stopped.": "ভাষা সার্ভার থামানো হয়েছে।",
  "The language server did not answer in time.": "ভাষা সার্ভার সময়মতো উত্তর দেয়নি।",
  "Cannot start the language server for {language}: {error}": "{language}-এর ভাষা সার্ভার চালু করা যাচ্ছে না: {error}",
  "Turn the language server on first (Config > Settings).": "আগে ভাষা সার্ভার চালু করুন (কনফিগ > সেটিংস)।",
  "No language server for {language}.": "{language}-এর জন্য কোনো ভাষা সার্ভার নেই।",
  "The language server for {language} cannot do this.": "{language}-এর ভাষা সার্ভার এটি করতে পারে না।",
  "No definition found.": "কোনো সংজ্ঞা পাওয়া যায়নি।",
  "Nothing to rename here.": "এখানে নাম বদলানোর কিছু নেই।",
  "Cannot open {name}.": "{name} খোলা যাচ্ছে না।",
  "Rename symbol": "প্রতীকের নাম বদলান",
  "New name:": "নতুন নাম:",
  "{n} change in {files} file(s): review and save.": "{files}টি ফাইলে {n}টি পরিবর্তন: দেখে সংরক্ষণ করুন।",
  "{n} changes in {files} file(s): review and save.": "{files}টি ফাইলে {n}টি পরিবর্তন: দেখে সংরক্ষণ করুন।",
};
