// Texts of the skin engine, picker and preview card: English text -> translation.
export default {
  "dark": "มืด",
  "light": "สว่าง",
  " - custom (Del removes)": " - กำหนดเอง (Del เพื่อลบ)",
  "Skins (live preview)": "สกิน (แสดงตัวอย่างสด)",
  "Keep this skin": "ใช้สกินนี้",
  "Cancel": "ยกเลิก",
  'Click or Up/Down to preview. Enter or "Keep this skin" applies it. D designs a new skin; E exports this one.':
    'คลิกหรือกดขึ้น/ลงเพื่อดูตัวอย่าง Enter หรือ "ใช้สกินนี้" เพื่อใช้งาน D ออกแบบสกินใหม่ E ส่งออกสกินนี้',
  "Accent": "สีเน้น",
  "OK": "ตกลง",
  "Danger": "อันตราย",
  "Bright colours": "สีสว่าง",
  "Dark blue (default)": "สีน้ำเงินเข้ม (ค่าเริ่มต้น)",
};
