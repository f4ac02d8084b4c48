// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "经典编辑器引擎（开/关）",
  "New editor engine on (undo history restarts)": "新编辑器引擎已开启（撤销历史重新开始）",
  "Classic editor engine on (undo history restarts)": "经典编辑器引擎已开启（撤销历史重新开始）",
  "Untitled": "未命名",
};
