// Texts of the editing engines and their switch in this language.
export default {
  "Classic editor engine (on/off)": "クラシック エディター エンジン（オン/オフ）",
  "New editor engine on (undo history restarts)": "新しいエディター エンジンをオンにしました（元に戻す履歴はリセットされます）",
  "Classic editor engine on (undo history restarts)": "クラシック エディター エンジンをオンにしました（元に戻す履歴はリセットされます）",
  "Untitled": "無題",
};
