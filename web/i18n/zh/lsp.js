// Texts of the language-server client in this language.
export default {
  "Language server on": "语言服务器已开启",
  "Language server off": "语言服务器已关闭",
  "The language server for {language} exited.": "{language} 的语言服务器已退出。",
  "The language server was stopped.": "语言服务器已停止。",
  "The language server did not answer in time.": "语言服务器未及时响应。",
  "Cannot start the language server for {language}: {error}": "无法启动 {language} 的语言服务器：{error}",
  "Turn the language server on first (Config > Settings).": "请先开启语言服务器（配置 > 设置）。",
  "No language server for {language}.": "没有适用于 {language} 的语言服务器。",
  "The language server for {language} cannot do this.": "{language} 的语言服务器无法执行此操作。",
  "No definition found.": "未找到定义。",
  "Nothing to rename here.": "此处没有可重命名的内容。",
  "Cannot open {name}.": "无法打开 {name}。",
  "Rename symbol": "重命名符号",
  "New name:": "新名称：",
  "{n} change in {files} file(s): review and save.": "{files} 个文件中有 {n} 处更改：请检查并保存。",
  "{n} changes in {files} file(s): review and save.": "{files} 个文件中有 {n} 处更改：请检查并保存。",
};
