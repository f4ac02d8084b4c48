// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "গাঢ়",
  "light": "হালকা",
  " - custom (Del removes)": " - কাস্টম (Del মুছে ফেলে)",
  "Skins (live preview)": "স্কিন (সরাসরি প্রিভিউ)",
  "Keep this skin": "এই স্কিন রাখুন",
  "Cancel": "বাতিল",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    'প্রিভিউ দেখতে ক্লিক করুন বা উপর/নিচ চাপুন। Enter বা "এই স্কিন রাখুন" এটি প্রয়োগ করে। D নতুন স্কিন ডিজাইন করে; E এটি রপ্তানি করে।',
  "Accent": "অ্যাকসেন্ট",
  "OK": "ঠিক আছে",
  "Danger": "বিপদ",
  "Bright colours": "হালকা রং",
  "Dark blue (default)": "গাঢ় নীল (ডিফল্ট)",
};
