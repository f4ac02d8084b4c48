// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "সেশনের ব্যাকআপ সংরক্ষণ করা যায়নি: {msg}",
  "Backups in web storage": "ব্যাকআপ ওয়েব স্টোরেজে",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "ব্যাকআপ ফোল্ডারে লেখা যাচ্ছে না ({msg}); যতক্ষণ না লেখা যায়, অসংরক্ষিত লেখা ওয়েব ভিউয়ের স্টোরেজে রাখা হচ্ছে।",
  "Reopening your tabs...": "আপনার ট্যাবগুলো আবার খোলা হচ্ছে...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    '"{name}"-এর অসংরক্ষিত লেখা এখন পড়া যায়নি; এর ব্যাকআপ পরের চালুর জন্য রাখা হলো।',
  "{n} tab of the last session could not be restored.": "শেষ সেশনের {n}টি ট্যাব ফিরিয়ে আনা যায়নি।",
  "{n} tabs of the last session could not be restored.": "শেষ সেশনের {n}টি ট্যাব ফিরিয়ে আনা যায়নি।",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.':
    '"{name}"-এর অসংরক্ষিত পরিবর্তন উদ্ধার করা যায়নি; ট্যাবে ডিস্কের ফাইলটি দেখানো হচ্ছে।',
  "Torvane will reopen your tabs, unsaved changes included": "Torvane আপনার ট্যাবগুলো আবার খুলবে, অসংরক্ষিত পরিবর্তনসহ",
  "Forget unsaved changes?": "অসংরক্ষিত পরিবর্তন ভুলে যাবেন?",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.":
    "একটি ব্যাকআপে {n}টি ট্যাবের অসংরক্ষিত লেখা আছে। এটি বন্ধ করলে তা চিরতরে মুছে যাবে।",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "ব্যাকআপে {n}টি ট্যাবের অসংরক্ষিত লেখা আছে। এটি বন্ধ করলে সেগুলো চিরতরে মুছে যাবে।",
  "Switch off": "বন্ধ করুন",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit":
    "খোলা ট্যাব আর মনে রাখা হয় না; বের হওয়ার সময় Torvane অসংরক্ষিত পরিবর্তন নিয়ে জিজ্ঞেস করবে",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    '"{name}" অন্য একটি প্রোগ্রাম মুছে ফেলেছে বা সরিয়ে দিয়েছে। ট্যাবটি থাকছে: ফাইলটি আবার লিখতে এটি সংরক্ষণ করুন।',
  '"{name}" was deleted or moved by another program.': '"{name}" অন্য একটি প্রোগ্রাম মুছে ফেলেছে বা সরিয়ে দিয়েছে।',
  "File changed on disk": "ডিস্কে ফাইল বদলে গেছে",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    '"{name}" অন্য একটি প্রোগ্রাম বদলেছে, আর এখানে এতে অসংরক্ষিত পরিবর্তন আছে। আপনার সংস্করণ রাখবেন, নাকি ডিস্ক থেকে ফাইলটি আবার লোড করবেন?',
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    '"{name}" একটি লিংক, যাকে অন্য একটি প্রোগ্রাম অন্য ফাইলে, "{target}"-এ নির্দেশ করেছে, আর এখানে এতে অসংরক্ষিত পরিবর্তন আছে। আপনার সংস্করণ রাখবেন (সংরক্ষণ এটি সেই ফাইলে লিখবে), নাকি সেই ফাইলটি আবার লোড করবেন?',
  "Keep mine": "আমারটা রাখুন",
  "Reload from disk": "ডিস্ক থেকে আবার লোড করুন",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.':
    '"{name}" অন্য বিষয়বস্তু নিয়ে ডিস্কে ফিরে এসেছে; ট্যাবে আপনার সংস্করণ অসংরক্ষিত হিসেবে রাখা হলো।',
  '"{name}" was changed by another program and has been reloaded.': '"{name}" অন্য একটি প্রোগ্রাম বদলেছে এবং এটি আবার লোড করা হয়েছে।',
  "Files changed by other programs are reloaded": "অন্য প্রোগ্রামের বদলানো ফাইল আবার লোড করা হয়",
  "Files changed by other programs are no longer checked": "অন্য প্রোগ্রামের বদলানো ফাইল আর পরীক্ষা করা হয় না",
  "Close this browser tab or window to exit.": "বের হতে এই ব্রাউজার ট্যাব বা উইন্ডোটি বন্ধ করুন।",
  "Settings not kept": "সেটিংস রাখা হচ্ছে না",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "ওয়েব ভিউয়ের স্টোরেজে লেখা যাচ্ছে না ({msg}); যতক্ষণ না যায়, সেটিংস ও খোলা ট্যাবের তালিকা রাখা হবে না, এবং এর মধ্যে অসংরক্ষিত লেখার কোনো ব্যাকআপ মোছা হবে না।",
  "Unsaved text found": "অসংরক্ষিত লেখা পাওয়া গেছে",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "অসংরক্ষিত লেখার একটি ব্যাকআপ শেষ সেশনের রাখা ট্যাবের তালিকায় নেই। নতুন ট্যাবে খুলবেন?",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "অসংরক্ষিত লেখার {n}টি ব্যাকআপ শেষ সেশনের রাখা ট্যাবের তালিকায় নেই। নতুন ট্যাবে খুলবেন?",
  "Recovered text": "পুনরুদ্ধার করা লেখা",
};
