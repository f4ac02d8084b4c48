// Texts of the application shell and the page toolkit: English text -> translation.
export default {
  "This needs the desktop application.": "此功能需要桌面应用程序。",
  "Cancelled": "已取消",
  "Close": "关闭",
  "OK": "确定",
  "Cancel": "取消",
  "Type to filter...": "输入以筛选...",
  "Nothing matches.": "没有匹配项。",
  "Preparing...": "正在准备...",
  "Cancel (Esc)": "取消 (Esc)",
  "{done} / {total} items": "{done} / {total} 项",
  "{done} / {total} bytes": "{done} / {total} 字节",
  "Portable": "便携版",
  "Portable mode: settings, session and history are kept in a data folder next to the program.": "便携模式：设置、会话和历史记录保存在程序旁边的数据文件夹中。",
  "Torvane failed to start: ": "Torvane 启动失败：",
  "Quick access": "快速访问",
  "Drag to resize the sidebar": "拖动以调整侧边栏大小",
};
