// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "कार्य फ़ोल्डर नहीं मिला।",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "कोई टर्मिनल प्रोग्राम नहीं मिला (आज़माए गए: x-terminal-emulator, gnome-terminal, konsole, xterm ...)।",
  "No language server command": "कोई भाषा सर्वर कमांड नहीं",
  "Unknown language server command": "अज्ञात भाषा सर्वर कमांड",
  "The language server's folder must be an absolute path": "भाषा सर्वर का फ़ोल्डर पूर्ण पथ होना चाहिए",
  "The language server is not running": "भाषा सर्वर नहीं चल रहा है",
  "No stdin for the language server": "भाषा सर्वर के लिए कोई मानक इनपुट नहीं",
  "No stdout for the language server": "भाषा सर्वर के लिए कोई मानक आउटपुट नहीं",
  "Cannot write to the language server: it stopped reading its input and was stopped":
    "भाषा सर्वर को नहीं लिखा जा सकता: उसने अपना इनपुट पढ़ना बंद कर दिया था, इसलिए उसे रोक दिया गया",
};
