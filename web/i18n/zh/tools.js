// Texts of this area in this language: English text -> translation.
// The back end's sentences of the language servers and the user tools.
export default {
  "The working folder was not found.": "未找到工作文件夹。",
  "No terminal program found (tried x-terminal-emulator, gnome-terminal, konsole, xterm ...).":
    "未找到终端程序（已尝试 x-terminal-emulator、gnome-terminal、konsole、xterm ...）。",
  "No language server command": "没有语言服务器命令",
  "Unknown language server command": "未知的语言服务器命令",
  "The language server's folder must be an absolute path": "语言服务器的文件夹必须是绝对路径",
  "The language server is not running": "语言服务器未在运行",
  "No stdin for the language server": "语言服务器没有标准输入",
  "No stdout for the language server": "语言服务器没有标准输出",
  "Cannot write to the language server: it stopped reading its input and was stopped": "无法写入语言服务器：它已停止读取输入，已被停止",
};
