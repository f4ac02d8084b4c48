// Language table and detection.
//
// Every document carries a language id; this module holds the 41 rows of the
// language table in menu order and detects a document's language from its
// file name and first line. Pure data and functions: no window, no back end.

/**
 * One row of the language table.
 * @typedef {object} LanguageDef
 * @property {string} id          unique id
 * @property {string} name        shown to the user (English; translated where shown)
 * @property {string[]} extensions lower case, without the dot
 * @property {string} [lineComment] marker used by the comment commands
 * @property {RegExp} [shebang]   tested against a first line that starts with "#!"
 * @property {RegExp} [contentRe] tested against the first line
 * @property {string[]} [filenames] whole file names, compared in lower case
 * @property {string[]} [basenames] names without their extension, compared in lower case
 */

const row = (id, name, extensions, extra = {}) =>
  Object.freeze({
    id,
    name,
    extensions: Object.freeze(extensions),
    ...extra,
    ...(extra.filenames ? { filenames: Object.freeze(extra.filenames) } : {}),
    ...(extra.basenames ? { basenames: Object.freeze(extra.basenames) } : {}),
  });

/** @type {readonly LanguageDef[]} The 41 rows in table (= menu) order. */
export const languageTable = Object.freeze([
  row('plaintext', 'Plain text', ['txt', 'text']),
  row('log', 'Log file', ['log'], {
    contentRe: /\b(?:INFO|WARN|WARNING|ERROR|DEBUG|TRACE|FATAL)\b/i,
  }),
  row('markdown', 'Markdown', ['md', 'markdown', 'mdown', 'mkd', 'mkdn']),
  row('rust', 'Rust', ['rs'], { lineComment: '//' }),
  row('javascript', 'JavaScript', ['js', 'mjs', 'cjs'], {
    lineComment: '//',
    shebang: /\bnode(?:js)?\b/i,
  }),
  row('typescript', 'TypeScript', ['ts', 'mts', 'cts'], { lineComment: '//' }),
  row('jsx', 'JSX', ['jsx'], { lineComment: '//' }),
  row('tsx', 'TSX', ['tsx'], { lineComment: '//' }),
  row('json', 'JSON', ['json', 'geojson', 'webmanifest', 'har', 'avsc']),
  row('jsonc', 'JSON with comments', ['jsonc'], { lineComment: '//' }),
  row('html', 'HTML', ['html', 'htm', 'xhtml', 'shtml', 'vue', 'svelte', 'ejs'], {
    contentRe: /^<!DOCTYPE html>/i,
  }),
  row('xml', 'XML', ['xml', 'svg', 'xsl', 'xslt', 'xsd', 'plist', 'rss', 'atom', 'xaml', 'csproj', 'resx'], {
    contentRe: /^<\?xml/,
  }),
  row('css', 'CSS', ['css']),
  row('scss', 'SCSS', ['scss', 'sass'], { lineComment: '//' }),
  row('less', 'Less', ['less'], { lineComment: '//' }),
  row('python', 'Python', ['py', 'pyw', 'pyi'], { lineComment: '#', shebang: /python/i }),
  row('c', 'C', ['c', 'h'], { lineComment: '//' }),
  row('cpp', 'C++', ['cpp', 'cc', 'cxx', 'hpp', 'hh', 'hxx', 'ino'], { lineComment: '//' }),
  row('csharp', 'C#', ['cs'], { lineComment: '//' }),
  row('java', 'Java', ['java'], { lineComment: '//' }),
  row('kotlin', 'Kotlin', ['kt', 'kts'], { lineComment: '//' }),
  row('go', 'Go', ['go'], { lineComment: '//' }),
  row('php', 'PHP', ['php', 'phtml', 'php3', 'php4', 'php5'], {
    lineComment: '//',
    contentRe: /^<\?php/,
  }),
  row('ruby', 'Ruby', ['rb', 'rake', 'gemspec'], { lineComment: '#', shebang: /ruby/i }),
  row('swift', 'Swift', ['swift'], { lineComment: '//' }),
  row('sql', 'SQL', ['sql'], { lineComment: '--' }),
  row('shell', 'Shell script', ['sh', 'bash', 'zsh', 'ksh', 'fish'], {
    lineComment: '#',
    shebang: /\b(?:bash|sh|zsh|ksh|fish|dash)\b/i,
    filenames: ['.bashrc', '.bash_profile', '.zshrc', '.profile', '.zprofile', '.bash_login', '.bash_logout'],
  }),
  row('powershell', 'PowerShell', ['ps1', 'psm1', 'psd1', 'ps1xml'], { lineComment: '#' }),
  row('lua', 'Lua', ['lua'], { lineComment: '--' }),
  row('dart', 'Dart', ['dart'], { lineComment: '//' }),
  row('perl', 'Perl', ['pl', 'pm'], { lineComment: '#', shebang: /perl/i }),
  row('r', 'R', ['r', 'rmd'], { lineComment: '#' }),
  row('yaml', 'YAML', ['yaml', 'yml'], { lineComment: '#' }),
  row('toml', 'TOML', ['toml'], { lineComment: '#' }),
  row('ini', 'INI / config', ['ini', 'cfg', 'conf', 'config', 'properties', 'desktop', 'service', 'reg'], {
    lineComment: ';',
    filenames: ['.editorconfig', '.gitconfig', '.npmrc'],
  }),
  row('env', 'Environment file', ['env', 'dotenv'], {
    lineComment: '#',
    filenames: ['.env', '.env.local', '.env.development', '.env.production'],
  }),
  row('csv', 'CSV', ['csv', 'tsv']),
  row('diff', 'Diff / patch', ['diff', 'patch']),
  row('batch', 'Windows batch', ['bat', 'cmd']),
  row('dockerfile', 'Dockerfile', [], { lineComment: '#', filenames: ['Dockerfile'] }),
  row('makefile', 'Makefile', [], { lineComment: '#', basenames: ['makefile', 'gnumakefile', 'cmakelists'] }),
]);

// Lookup tables, built once; the first row wins where two rows claim a key.
const byId = new Map();
const byExtension = new Map();
const byFilename = new Map();
const byBasename = new Map();
for (const lang of languageTable) {
  if (!byId.has(lang.id)) byId.set(lang.id, lang);
  for (const ext of lang.extensions) if (!byExtension.has(ext)) byExtension.set(ext, lang);
  for (const f of lang.filenames || []) {
    const key = f.toLowerCase();
    if (!byFilename.has(key)) byFilename.set(key, lang);
  }
  for (const b of lang.basenames || []) {
    const key = b.toLowerCase();
    if (!byBasename.has(key)) byBasename.set(key, lang);
  }
}

const PLAINTEXT = byId.get('plaintext');
const SHELL = byId.get('shell');
const DOCKERFILE = byId.get('dockerfile');

/** The language ids in table order. */
export const languageIds = Object.freeze(languageTable.map((l) => l.id));

/** The rows in menu order (the language picker's order). */
export function languageMenu() {
  return languageTable;
}

/**
 * The row with that id, or the plaintext row when no row has that id.
 * @param {string} id
 * @returns {LanguageDef}
 */
export function languageById(id) {
  return byId.get(id) || PLAINTEXT;
}

/** True when a row has exactly that id. */
export function isLanguageId(id) {
  return byId.has(id);
}

/**
 * The row whose extensions contain the extension (compared in lower case), or null.
 * @param {string} ext without the dot
 * @returns {LanguageDef|null}
 */
export function languageByExtension(ext) {
  if (typeof ext !== 'string' || ext === '') return null;
  return byExtension.get(ext.toLowerCase()) || null;
}

/** The line-comment marker of a language (empty text when it has none). */
export function lineCommentFor(id) {
  return languageById(id).lineComment || '';
}

// The file's own name: a name cannot hold "/", so anything before the last
// "/" is a folder (callers sometimes pass a path).
function fileNameOf(name) {
  if (typeof name !== 'string') return '';
  const slash = name.lastIndexOf('/');
  return slash >= 0 ? name.slice(slash + 1) : name;
}

/** The first line of a text, up to the first line break (CR LF or LF). */
export function firstLineOf(text) {
  if (typeof text !== 'string' || text === '') return '';
  const lf = text.indexOf('\n');
  let line = lf < 0 ? text : text.slice(0, lf);
  if (line.endsWith('\r')) line = line.slice(0, -1);
  return line;
}

/**
 * The language of a document from its file name and text:
 * by name, by extension, by first line, else plaintext.
 * @param {string} fileName
 * @param {string} text
 * @returns {LanguageDef}
 */
export function detectLanguage(fileName, text) {
  const name = fileNameOf(fileName);
  const lower = name.toLowerCase();
  if (lower) {
    // 1. By name.
    const f = byFilename.get(lower);
    if (f) return f;
    const dot = lower.lastIndexOf('.');
    const base = dot > 0 ? lower.slice(0, dot) : lower;
    const b = byBasename.get(base);
    if (b) return b;
    if (lower.startsWith('dockerfile')) return DOCKERFILE;
    // 2. By extension.
    if (dot > 0) {
      const e = byExtension.get(lower.slice(dot + 1));
      if (e) return e;
    }
  }
  // 3. By the first line.
  const line = firstLineOf(text);
  if (line.startsWith('#!')) {
    for (const lang of languageTable) if (lang.shebang && lang.shebang.test(line)) return lang;
    return SHELL;
  }
  if (line) {
    for (const lang of languageTable) if (lang.contentRe && lang.contentRe.test(line)) return lang;
  }
  // 4.
  return PLAINTEXT;
}
