// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "नहीं मिला",
  "Access denied": "पहुँच अस्वीकृत",
  "Already exists": "पहले से मौजूद है",
  "The folder is not empty": "फ़ोल्डर खाली नहीं है",
  "The drive is read-only": "ड्राइव केवल-पठन है",
  "The disk is full": "डिस्क भर गई है",
  "The file is in use by another program": "फ़ाइल किसी दूसरे प्रोग्राम द्वारा उपयोग में है",
  "Bad drive": "अमान्य ड्राइव",
  "Invalid path": "अमान्य पथ",
  "The path is too long for the system": "पथ सिस्टम के लिए बहुत लंबा है",
  "Is a folder": "यह एक फ़ोल्डर है",
  "Not a regular file": "यह सामान्य फ़ाइल नहीं है",
  "A folder with this name exists": "इस नाम का फ़ोल्डर पहले से मौजूद है",
  "Refusing to delete a drive root": "ड्राइव का रूट फ़ोल्डर हटाया नहीं जा सकता",
  "The source and the target are the same file": "स्रोत और लक्ष्य एक ही फ़ाइल हैं",
  "Cannot start the digests": "चेकसम की गणना शुरू नहीं की जा सकी",
  "The command ended without an answer": "कमांड बिना उत्तर के समाप्त हो गया",
  "The answer is no longer there": "उत्तर अब उपलब्ध नहीं है",
  "No app data folder": "ऐप डेटा फ़ोल्डर नहीं है",
  "Only http(s) links can be opened": "केवल http(s) लिंक खोले जा सकते हैं",
};
