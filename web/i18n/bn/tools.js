// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "কাজের ফোল্ডার পাওয়া যায়নি।",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "কোনো টার্মিনাল প্রোগ্রাম পাওয়া যায়নি (চেষ্টা করা হয়েছে: x-terminal-emulator, gnome-terminal, konsole, xterm ...)।",
  "No language server command": "কোনো ল্যাঙ্গুয়েজ সার্ভার কমান্ড নেই",
  "Unknown language server command": "অজানা ল্যাঙ্গুয়েজ সার্ভার কমান্ড",
  "The language server's folder must be an absolute path": "ল্যাঙ্গুয়েজ সার্ভারের ফোল্ডার অবশ্যই পূর্ণ পথ হতে হবে",
  "The language server is not running": "ল্যাঙ্গুয়েজ সার্ভার চলছে না",
  "No stdin for the language server": "ল্যাঙ্গুয়েজ সার্ভারের কোনো স্ট্যান্ডার্ড ইনপুট নেই",
  "No stdout for the language server": "ল্যাঙ্গুয়েজ সার্ভারের কোনো স্ট্যান্ডার্ড আউটপুট নেই",
  "Cannot write to the language server: it stopped reading its input and was stopped":
    "ল্যাঙ্গুয়েজ সার্ভারে লেখা যাচ্ছে না: এটি ইনপুট পড়া বন্ধ করেছিল, তাই থামানো হয়েছে",
};
