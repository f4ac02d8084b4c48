// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "यह सुविधा केवल डेस्कटॉप एप्लिकेशन में उपलब्ध है।",
  "Cancelled": "रद्द किया गया",
  "Close": "बंद करें",
  "OK": "ठीक है",
  "Cancel": "रद्द करें",
  "Type to filter...": "फ़िल्टर करने के लिए लिखें...",
  "Nothing matches.": "कुछ भी मेल नहीं खाता।",
  "Preparing...": "तैयारी हो रही है...",
  "Cancel (Esc)": "रद्द करें (Esc)",
  "{done} / {total} items": "{done} / {total} आइटम",
  "{done} / {total} bytes": "{done} / {total} बाइट",
  "Portable": "पोर्टेबल",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "पोर्टेबल मोड: सेटिंग्स, सत्र और इतिहास प्रोग्राम के पास के एक डेटा फ़ोल्डर में रखे जाते हैं।",
  "Torvane failed to start: ": "Torvane शुरू नहीं हो सका: ",
  "Quick access": "त्वरित पहुँच",
  "Drag to resize the sidebar": "साइडबार का आकार बदलने के लिए खींचें",
};
