// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "ขยาย",
  "Zoom out": "ย่อ",
  "Reset zoom (100%)": "รีเซ็ตการซูม (100%)",
  "Larger editor font": "ขยายแบบอักษรของตัวแก้ไข",
  "Smaller editor font": "ย่อแบบอักษรของตัวแก้ไข",
  "Reset editor font": "รีเซ็ตแบบอักษรของตัวแก้ไข",
};
