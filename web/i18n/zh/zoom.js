// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "放大",
  "Zoom out": "缩小",
  "Reset zoom (100%)": "重置缩放 (100%)",
  "Larger editor font": "增大编辑器字体",
  "Smaller editor font": "减小编辑器字体",
  "Reset editor font": "重置编辑器字体",
};
