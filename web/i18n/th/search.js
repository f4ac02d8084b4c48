// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "หยุดการค้นหาแล้ว: นิพจน์ทั่วไปใช้เวลานานเกินไป ลองใช้รูปแบบที่ง่ายกว่านี้",
};
