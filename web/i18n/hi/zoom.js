// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "ज़ूम इन",
  "Zoom out": "ज़ूम आउट",
  "Reset zoom (100%)": "ज़ूम रीसेट करें (100%)",
  "Larger editor font": "संपादक का फ़ॉन्ट बड़ा करें",
  "Smaller editor font": "संपादक का फ़ॉन्ट छोटा करें",
  "Reset editor font": "संपादक का फ़ॉन्ट रीसेट करें",
};
