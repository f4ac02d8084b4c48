// Texts of the update check in this language.
export default {
  "Download": "ดาวน์โหลด",
  "Torvane {v} is available": "Torvane {v} พร้อมให้ใช้แล้ว",
  "You have {c}. The download page has the new version.": "คุณใช้ {c} อยู่ หน้าดาวน์โหลดมีเวอร์ชันใหม่",
  "Update available": "มีการอัปเดต",
  "Download the new version": "ดาวน์โหลดเวอร์ชันใหม่",
};
