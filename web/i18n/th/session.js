// Texts of this area in this language: English text -> translation.
// Sessions, backups, files changed on disk, autosave and quitting.
export default {
  "Could not save the session backup: {msg}": "บันทึกข้อมูลสำรองของเซสชันไม่ได้: {msg}",
  "Backups in web storage": "สำรองไว้ในที่เก็บเว็บ",
  "The backup folder cannot be written ({msg}); unsaved text is kept in the web view's storage until it can.":
    "เขียนลงโฟลเดอร์สำรองไม่ได้ ({msg}) ข้อความที่ยังไม่บันทึกจะเก็บไว้ในที่เก็บของเว็บวิวจนกว่าจะเขียนได้",
  "Reopening your tabs...": "กำลังเปิดแท็บของคุณอีกครั้ง...",
  'The unsaved text of "{name}" could not be read now; its backup is kept for the next start.':
    'อ่านข้อความที่ยังไม่บันทึกของ "{name}" ไม่ได้ในตอนนี้ ข้อมูลสำรองจะถูกเก็บไว้สำหรับการเปิดครั้งถัดไป',
  "{n} tab of the last session could not be restored.": "กู้คืนแท็บจากเซสชันล่าสุดไม่ได้ {n} แท็บ",
  "{n} tabs of the last session could not be restored.": "กู้คืนแท็บจากเซสชันล่าสุดไม่ได้ {n} แท็บ",
  'The unsaved changes of "{name}" could not be recovered; the tab shows the file on disk.': 'กู้คืนการเปลี่ยนแปลงที่ยังไม่บันทึกของ "{name}" ไม่ได้ แท็บจะแสดงไฟล์บนดิสก์',
  "Torvane will reopen your tabs, unsaved changes included": "Torvane จะเปิดแท็บของคุณอีกครั้ง รวมถึงการเปลี่ยนแปลงที่ยังไม่บันทึก",
  "Forget unsaved changes?": "ลืมการเปลี่ยนแปลงที่ยังไม่บันทึกหรือไม่",
  "A backup holds the unsaved text of {n} tab. Switching this off deletes it for good.": "ข้อมูลสำรองเก็บข้อความที่ยังไม่บันทึกของ {n} แท็บ การปิดตัวเลือกนี้จะลบข้อมูลนั้นถาวร",
  "Backups hold the unsaved text of {n} tabs. Switching this off deletes them for good.":
    "ข้อมูลสำรองเก็บข้อความที่ยังไม่บันทึกของ {n} แท็บ การปิดตัวเลือกนี้จะลบข้อมูลเหล่านั้นถาวร",
  "Switch off": "ปิด",
  "Open tabs are no longer remembered; Torvane asks about unsaved changes on exit": "จะไม่จำแท็บที่เปิดอยู่อีกต่อไป Torvane จะถามเรื่องการเปลี่ยนแปลงที่ยังไม่บันทึกเมื่อออก",
  '"{name}" was deleted or moved by another program. The tab is kept: save it to write the file again.':
    '"{name}" ถูกลบหรือย้ายโดยโปรแกรมอื่น แท็บยังคงอยู่: บันทึกเพื่อเขียนไฟล์อีกครั้ง',
  '"{name}" was deleted or moved by another program.': '"{name}" ถูกลบหรือย้ายโดยโปรแกรมอื่น',
  "File changed on disk": "ไฟล์บนดิสก์เปลี่ยนไป",
  '"{name}" was changed by another program, and it has unsaved changes here. Keep your version, or reload the file from disk?':
    '"{name}" ถูกเปลี่ยนโดยโปรแกรมอื่น และที่นี่มีการเปลี่ยนแปลงที่ยังไม่บันทึก จะเก็บฉบับของคุณไว้ หรือโหลดไฟล์จากดิสก์ใหม่',
  '"{name}" is a link that another program pointed to another file, "{target}", and it has unsaved changes here. Keep your version (a save writes it into that file), or reload that file?':
    '"{name}" เป็นลิงก์ที่โปรแกรมอื่นเปลี่ยนให้ชี้ไปยังไฟล์อื่น "{target}" และที่นี่มีการเปลี่ยนแปลงที่ยังไม่บันทึก จะเก็บฉบับของคุณไว้ (การบันทึกจะเขียนลงในไฟล์นั้น) หรือโหลดไฟล์นั้นใหม่',
  "Keep mine": "เก็บของฉันไว้",
  "Reload from disk": "โหลดจากดิสก์ใหม่",
  '"{name}" is back on disk with other content; your version in the tab is kept as unsaved.': '"{name}" กลับมาบนดิสก์ด้วยเนื้อหาอื่น ฉบับของคุณในแท็บยังคงเป็นแบบยังไม่บันทึก',
  '"{name}" was changed by another program and has been reloaded.': '"{name}" ถูกเปลี่ยนโดยโปรแกรมอื่นและโหลดใหม่แล้ว',
  "Files changed by other programs are reloaded": "ไฟล์ที่โปรแกรมอื่นเปลี่ยนจะถูกโหลดใหม่",
  "Files changed by other programs are no longer checked": "ไม่ตรวจไฟล์ที่โปรแกรมอื่นเปลี่ยนอีกต่อไป",
  "Close this browser tab or window to exit.": "ปิดแท็บหรือหน้าต่างเบราว์เซอร์นี้เพื่อออก",
  "Settings not kept": "ไม่ได้เก็บการตั้งค่า",
  "The web view's storage cannot be written ({msg}); settings and the list of open tabs are not kept until it can, and no backup of unsaved text is deleted meanwhile.":
    "เขียนลงที่เก็บข้อมูลของเว็บวิวไม่ได้ ({msg}) จะไม่เก็บการตั้งค่าและรายการแท็บที่เปิดอยู่จนกว่าจะเขียนได้ และระหว่างนี้จะไม่ลบข้อมูลสำรองของข้อความที่ยังไม่บันทึก",
  "Unsaved text found": "พบข้อความที่ยังไม่บันทึก",
  "A backup of unsaved text is not in the list of tabs the last session kept. Open it in a new tab?":
    "มีข้อมูลสำรองของข้อความที่ยังไม่บันทึกซึ่งไม่อยู่ในรายการแท็บที่เซสชันล่าสุดเก็บไว้ เปิดในแท็บใหม่หรือไม่",
  "{n} backups of unsaved text are not in the list of tabs the last session kept. Open them in new tabs?":
    "มีข้อมูลสำรองของข้อความที่ยังไม่บันทึก {n} รายการที่ไม่อยู่ในรายการแท็บที่เซสชันล่าสุดเก็บไว้ เปิดในแท็บใหม่หรือไม่",
  "Recovered text": "ข้อความที่กู้คืน",
};
