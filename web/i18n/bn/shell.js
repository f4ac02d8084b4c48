// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "এর জন্য ডেস্কটপ অ্যাপ্লিকেশন প্রয়োজন।",
  "Cancelled": "বাতিল হয়েছে",
  "Close": "বন্ধ করুন",
  "OK": "ঠিক আছে",
  "Cancel": "বাতিল",
  "Type to filter...": "ফিল্টার করতে লিখুন...",
  "Nothing matches.": "কিছুই মেলেনি।",
  "Preparing...": "প্রস্তুত হচ্ছে...",
  "Cancel (Esc)": "বাতিল (Esc)",
  "{done} / {total} items": "{done} / {total}টি আইটেম",
  "{done} / {total} bytes": "{done} / {total} বাইট",
  "Portable": "পোর্টেবল",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "পোর্টেবল মোড: সেটিংস, সেশন ও ইতিহাস প্রোগ্রামের পাশের একটি ডেটা ফোল্ডারে রাখা হয়।",
  "Torvane failed to start: ": "Torvane চালু করা যায়নি: ",
  "Quick access": "দ্রুত প্রবেশ",
  "Drag to resize the sidebar": "সাইডবারের আকার বদলাতে টেনে আনুন",
};
