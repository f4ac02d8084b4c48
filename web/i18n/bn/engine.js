// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "ক্লাসিক সম্পাদক ইঞ্জিন (চালু/বন্ধ)",
  "New editor engine on (undo history restarts)": "নতুন সম্পাদক ইঞ্জিন চালু (পূর্বাবস্থার ইতিহাস আবার শুরু হয়)",
  "Classic editor engine on (undo history restarts)": "ক্লাসিক সম্পাদক ইঞ্জিন চালু (পূর্বাবস্থার ইতিহাস আবার শুরু হয়)",
  "Untitled": "শিরোনামহীন",
};
