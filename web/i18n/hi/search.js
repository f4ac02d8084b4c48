// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "खोज रोक दी गई: रेगुलर एक्सप्रेशन में बहुत अधिक समय लग रहा है। कोई सरल पैटर्न आज़माएँ।",
};
