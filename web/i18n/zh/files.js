// Texts of this area in this language: English text -> translation.
// The back end's error sentences of the file commands and the command bridge.
export default {
  "Not found": "未找到",
  "Access denied": "拒绝访问",
  "Already exists": "已存在",
  "The folder is not empty": "文件夹不为空",
  "The drive is read-only": "该驱动器为只读",
  "The disk is full": "磁盘已满",
  "The file is in use by another program": "文件正被其他程序使用",
  "Bad drive": "无效的驱动器",
  "Invalid path": "无效的路径",
  "The path is too long for the system": "路径超出了系统允许的长度",
  "Is a folder": "这是一个文件夹",
  "Not a regular file": "不是普通文件",
  "A folder with this name exists": "已存在同名文件夹",
  "Refusing to delete a drive root": "不能删除驱动器的根目录",
  "The source and the target are the same file": "源文件和目标文件是同一个文件",
  "Cannot start the digests": "无法开始计算校验值",
  "The command ended without an answer": "命令结束时没有返回结果",
  "The answer is no longer there": "结果已不存在",
  "No app data folder": "没有应用数据文件夹",
  "Only http(s) links can be opened": "只能打开 http(s) 链接",
};
