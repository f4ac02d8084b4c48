// Texts of this area in this language: English text -> translation.
// Find, replace and find in files.
export default {
  "The search was stopped: the regular expression takes too long. Try a simpler pattern.": "搜索已停止：正则表达式耗时过长。请尝试更简单的模式。",
};
