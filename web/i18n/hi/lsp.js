// Texts of the language-server client in this language.
export default {
  "Language server on": "भाषा सर्वर चालू",
  "Language server off": "भाषा सर्वर बंद",
  "The language server for {language} exited.": "{language} का भाषा सर्वर बंद हो गया।",
  "The language server was stopped.": "भाषा सर्वर रोक दिया गया।",
  "The language server did not answer in time.": "भाषा सर्वर ने समय पर उत्तर नहीं दिया।",
  "Cannot start the language server for {language}: {error}": "{language} का भाषा सर्वर शुरू नहीं हो सका: {error}",
  "Turn the language server on first (Config > Settings).": "पहले भाषा सर्वर चालू करें (कॉन्फ़िग > सेटिंग्स)।",
  "No language server for {language}.": "{language} के लिए कोई भाषा सर्वर नहीं है।",
  "The language server for {language} cannot do this.": "{language} का भाषा सर्वर यह नहीं कर सकता।",
  "No definition found.": "कोई परिभाषा नहीं मिली।",
  "Nothing to rename here.": "यहाँ नाम बदलने को कुछ नहीं है।",
  "Cannot open {name}.": "{name} नहीं खुल सका।",
  "Rename symbol": "प्रतीक का नाम बदलें",
  "New name:": "नया नाम:",
  "{n} change in {files} file(s): review and save.": "{files} फ़ाइल(ों) में {n} बदलाव: जाँचें और सहेजें।",
  "{n} changes in {files} file(s): review and save.": "{files} फ़ाइल(ों) में {n} बदलाव: जाँचें और सहेजें।",
};
