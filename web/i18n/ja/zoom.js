// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "拡大",
  "Zoom out": "縮小",
  "Reset zoom (100%)": "ズームをリセット (100%)",
  "Larger editor font": "エディターのフォントを大きく",
  "Smaller editor font": "エディターのフォントを小さく",
  "Reset editor font": "エディターのフォントをリセット",
};
