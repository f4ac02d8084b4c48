// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "অনুসন্ধান থামানো হয়েছে: রেগুলার এক্সপ্রেশনে অনেক বেশি সময় লাগছে। আরও সহজ একটি প্যাটার্ন চেষ্টা করুন।",
};
