// Texts of the update check in this language.
export default {
  "Download": "下载",
  "Torvane {v} is available": "Torvane {v} 已发布",
  "You have {c}. The download page has the new version.": "您使用的是 {c}。下载页面提供新版本。",
  "Update available": "有可用更新",
  "Download the new version": "下载新版本",
};
