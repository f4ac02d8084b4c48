// Texts of the language-server client in this language.
export default {
  "Language server on": "เปิดเซิร์ฟเวอร์ภาษาแล้ว",
  "Language server off": "ปิดเซิร์ฟเวอร์ภาษาแล้ว",
  "The language server for {language} exited.": "เซิร์ฟเวอร์ภาษาสำหรับ {language} ปิดตัวลงแล้ว",
  "The language server was stopped.": "เซิร์ฟเวอร์ภาษาถูกหยุดแล้ว",
  "The language server did not answer in time.": "เซิร์ฟเวอร์ภาษาไม่ตอบสนองภายในเวลาที่กำหนด",
  "Cannot start the language server for {language}: {error}": "ไม่สามารถเริ่มเซิร์ฟเวอร์ภาษาสำหรับ {language}: {error}",
  "Turn the language server on first (Config > Settings).": "เปิดเซิร์ฟเวอร์ภาษาก่อน (กำหนดค่า > การตั้งค่า)",
  "No language server for {language}.": "ไม่มีเซิร์ฟเวอร์ภาษาสำหรับ {language}",
  "The language server for {language} cannot do this.": "เซิร์ฟเวอร์ภาษาสำหรับ {language} ทำสิ่งนี้ไม่ได้",
  "No definition found.": "ไม่พบคำนิยาม",
  "Nothing to rename here.": "ไม่มีสิ่งที่จะเปลี่ยนชื่อตรงนี้",
  "Cannot open {name}.": "ไม่สามารถเปิด {name}",
  "Rename symbol": "เปลี่ยนชื่อสัญลักษณ์",
  "New name:": "ชื่อใหม่:",
  "{n} change in {files} file(s): review and save.": "{n} การเปลี่ยนแปลงใน {files} ไฟล์: ตรวจทานแล้วบันทึก",
  "{n} changes in {files} file(s): review and save.": "{n} การเปลี่ยนแปลงใน {files} ไฟล์: ตรวจทานแล้วบันทึก",
};
