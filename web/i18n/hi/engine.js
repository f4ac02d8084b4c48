// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "क्लासिक संपादक इंजन (चालू/बंद)",
  "New editor engine on (undo history restarts)": "नया संपादक इंजन चालू (पूर्ववत इतिहास फिर से शुरू)",
  "Classic editor engine on (undo history restarts)": "क्लासिक संपादक इंजन चालू (पूर्ववत इतिहास फिर से शुरू)",
  "Untitled": "बिना नाम",
};
