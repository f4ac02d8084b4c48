// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "জুম ইন",
  "Zoom out": "জুম আউট",
  "Reset zoom (100%)": "জুম রিসেট করুন (100%)",
  "Larger editor font": "এডিটরের ফন্ট বড় করুন",
  "Smaller editor font": "এডিটরের ফন্ট ছোট করুন",
  "Reset editor font": "এডিটরের ফন্ট রিসেট করুন",
};
