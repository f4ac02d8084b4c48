// Texts of the zoom and editor-font commands in this language.
export default {
  "Zoom in": "Ampliar",
  "Zoom out": "Reduzir",
  "Reset zoom (100%)": "Repor zoom (100%)",
  "Larger editor font": "Fonte do editor maior",
  "Smaller editor font": "Fonte do editor menor",
  "Reset editor font": "Repor fonte do editor",
};
