// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "পাওয়া যায়নি",
  "Access denied": "অ্যাক্সেস প্রত্যাখ্যাত",
  "Already exists": "আগে থেকেই আছে",
  "The folder is not empty": "ফোল্ডারটি খালি নয়",
  "The drive is read-only": "ড্রাইভটি শুধু-পঠনযোগ্য",
  "The disk is full": "ডিস্ক পূর্ণ",
  "The file is in use by another program": "ফাইলটি অন্য একটি প্রোগ্রাম ব্যবহার করছে",
  "Bad drive": "অবৈধ ড্রাইভ",
  "Invalid path": "অবৈধ পাথ",
  "The path is too long for the system": "পাথটি সিস্টেমের জন্য অতিরিক্ত দীর্ঘ",
  "Is a folder": "এটি একটি ফোল্ডার",
  "Not a regular file": "এটি সাধারণ ফাইল নয়",
  "A folder with this name exists": "এই নামে একটি ফোল্ডার আগে থেকেই আছে",
  "Refusing to delete a drive root": "ড্রাইভের রুট মুছে ফেলা যাবে না",
  "The source and the target are the same file": "উৎস ও লক্ষ্য একই ফাইল",
  "Cannot start the digests": "চেকসাম গণনা শুরু করা যায়নি",
  "The command ended without an answer": "কমান্ডটি কোনো উত্তর না দিয়েই শেষ হয়েছে",
  "The answer is no longer there": "উত্তরটি আর উপলব্ধ নেই",
  "No app data folder": "অ্যাপের ডেটা ফোল্ডার নেই",
  "Only http(s) links can be opened": "শুধু http(s) লিঙ্ক খোলা যায়",
};
