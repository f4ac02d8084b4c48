// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "गहरा",
  "light": "हल्का",
  " - custom (Del removes)": " - कस्टम (Del से हटाएँ)",
  "Skins (live preview)": "स्किन (लाइव पूर्वावलोकन)",
  "Keep this skin": "यह स्किन रखें",
  "Cancel": "रद्द करें",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    'पूर्वावलोकन के लिए क्लिक करें या ऊपर/नीचे दबाएँ। Enter या "यह स्किन रखें" इसे लागू करता है। D नई स्किन डिज़ाइन करता है; E इसे निर्यात करता है।',
  "Accent": "एक्सेंट",
  "OK": "ठीक है",
  "Danger": "खतरा",
  "Bright colours": "हल्के रंग",
  "Dark blue (default)": "गहरा नीला (डिफ़ॉल्ट)",
};
