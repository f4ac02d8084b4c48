// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "ไม่พบ",
  "Access denied": "การเข้าถึงถูกปฏิเสธ",
  "Already exists": "มีอยู่แล้ว",
  "The folder is not empty": "โฟลเดอร์ไม่ว่าง",
  "The drive is read-only": "ไดรฟ์เป็นแบบอ่านอย่างเดียว",
  "The disk is full": "ดิสก์เต็ม",
  "The file is in use by another program": "ไฟล์กำลังถูกใช้งานโดยโปรแกรมอื่น",
  "Bad drive": "ไดรฟ์ไม่ถูกต้อง",
  "Invalid path": "พาธไม่ถูกต้อง",
  "The path is too long for the system": "พาธยาวเกินกว่าที่ระบบรองรับ",
  "Is a folder": "นี่คือโฟลเดอร์",
  "Not a regular file": "ไม่ใช่ไฟล์ปกติ",
  "A folder with this name exists": "มีโฟลเดอร์ชื่อนี้อยู่แล้ว",
  "Refusing to delete a drive root": "ไม่สามารถลบรากของไดรฟ์ได้",
  "The source and the target are the same file": "ต้นทางและปลายทางเป็นไฟล์เดียวกัน",
  "Cannot start the digests": "ไม่สามารถเริ่มคำนวณค่าตรวจสอบได้",
  "The command ended without an answer": "คำสั่งจบลงโดยไม่มีคำตอบ",
  "The answer is no longer there": "คำตอบนี้ไม่มีอยู่อีกต่อไป",
  "No app data folder": "ไม่มีโฟลเดอร์ข้อมูลของแอป",
  "Only http(s) links can be opened": "เปิดได้เฉพาะลิงก์ http(s) เท่านั้น",
};
