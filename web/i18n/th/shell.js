// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "ต้องใช้แอปพลิเคชันเดสก์ท็อป",
  "Cancelled": "ยกเลิกแล้ว",
  "Close": "ปิด",
  "OK": "ตกลง",
  "Cancel": "ยกเลิก",
  "Type to filter...": "พิมพ์เพื่อกรอง...",
  "Nothing matches.": "ไม่มีรายการที่ตรงกัน",
  "Preparing...": "กำลังเตรียม...",
  "Cancel (Esc)": "ยกเลิก (Esc)",
  "{done} / {total} items": "{done} / {total} รายการ",
  "{done} / {total} bytes": "{done} / {total} ไบต์",
  "Portable": "พกพา",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "โหมดพกพา: การตั้งค่า เซสชัน และประวัติจะถูกเก็บไว้ในโฟลเดอร์ข้อมูลข้างโปรแกรม",
  "Torvane failed to start: ": "เริ่ม Torvane ไม่สำเร็จ: ",
  "Quick access": "เข้าถึงด่วน",
  "Drag to resize the sidebar": "ลากเพื่อปรับขนาดแถบด้านข้าง",
};
