// Printing and HTML export of a document's text, loaded on first use: the
// highlighted markup, the standalone page and the print container.

export {
  printHtml,
  toHtml,
  codeBlock,
  highlightLines,
  escapeHtml,
  colorsFromCss,
  PRINT_COLORS,
  MAX_HIGHLIGHT_CHARS,
  htmlStyles,
  safeColor,
  safeFont,
  htmlOptions,
  exportFileName,
} from './printexport-core.js';
