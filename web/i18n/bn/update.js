// Texts of the update check in this language.
export default {
  "Download": "ডাউনলোড",
  "Torvane {v} is available": "Torvane {v} পাওয়া যাচ্ছে",
  "You have {c}. The download page has the new version.": "আপনার কাছে {c} আছে। ডাউনলোড পাতায় নতুন সংস্করণ আছে।",
  "Update available": "আপডেট পাওয়া যাচ্ছে",
  "Download the new version": "নতুন সংস্করণ ডাউনলোড করুন",
};
