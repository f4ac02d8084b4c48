// Texts of the update check in this language.
export default {
  "Download": "डाउनलोड",
  "Torvane {v} is available": "Torvane {v} उपलब्ध है",
  "You have {c}. The download page has the new version.": "आपके पास {c} है। डाउनलोड पेज पर नया संस्करण है।",
  "Update available": "अपडेट उपलब्ध है",
  "Download the new version": "नया संस्करण डाउनलोड करें",
};
