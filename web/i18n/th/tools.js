// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "ไม่พบโฟลเดอร์ทำงาน",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "ไม่พบโปรแกรมเทอร์มินัล (ลองแล้ว: x-terminal-emulator, gnome-terminal, konsole, xterm ...)",
  "No language server command": "ไม่มีคำสั่งของเซิร์ฟเวอร์ภาษา",
  "Unknown language server command": "ไม่รู้จักคำสั่งเซิร์ฟเวอร์ภาษานี้",
  "The language server's folder must be an absolute path": "โฟลเดอร์ของเซิร์ฟเวอร์ภาษาต้องเป็นพาธแบบสัมบูรณ์",
  "The language server is not running": "เซิร์ฟเวอร์ภาษาไม่ได้ทำงานอยู่",
  "No stdin for the language server": "ไม่มีอินพุตมาตรฐานสำหรับเซิร์ฟเวอร์ภาษา",
  "No stdout for the language server": "ไม่มีเอาต์พุตมาตรฐานสำหรับเซิร์ฟเวอร์ภาษา",
  "Cannot write to the language server: it stopped reading its input and was stopped": "เขียนถึงเซิร์ฟเวอร์ภาษาไม่ได้: เซิร์ฟเวอร์หยุดอ่านอินพุตจึงถูกหยุดการทำงาน",
};
