// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "เอนจินตัวแก้ไขแบบคลาสสิก (เปิด/ปิด)",
  "New editor engine on (undo history restarts)": "เปิดเอนจินตัวแก้ไขใหม่แล้ว (ประวัติการเลิกทำเริ่มใหม่)",
  "Classic editor engine on (undo history restarts)": "เปิดเอนจินตัวแก้ไขแบบคลาสสิกแล้ว (ประวัติการเลิกทำเริ่มใหม่)",
  "Untitled": "ไม่มีชื่อ",
};
