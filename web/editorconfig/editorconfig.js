// EditorConfig files: the parser, the glob language, the order in which files
// and sections apply, the options the editor takes from the properties and
// the clean-ups applied on save. Pure functions; the controller reads files.

export const EC_MAX_FOLDERS = 32;
export const EC_MAX_BYTES = 262144;
/** A numeric brace range up to this many numbers becomes a list; wider ones match any integer. */
export const EC_RANGE_LIMIT = 1000;
/** A glob whose expression grows past this many characters is invalid (matches nothing). */
export const EC_MAX_PATTERN = 65536;

// The properties the editor applies, in the order the status shows them.
const DESCRIBED = ['indent_style', 'indent_size', 'tab_width', 'end_of_line', 'charset', 'trim_trailing_whitespace', 'insert_final_newline'];

const KNOWN = new Set([...DESCRIBED, 'root']);

/** {root, sections: [{glob, props}]} of one file's text. */
export function parseEditorConfig(text) {
  const file = { root: false, sections: [] };
  let section = null;
  for (const raw of String(text).split(/\r\n|\r|\n/)) {
    const line = raw.trim();
    if (!line || line.startsWith('#') || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      section = { glob: line.slice(1, -1), props: new Map() };
      file.sections.push(section);
      continue;
    }
    const m = /^([^=:]+?)\s*[=:]\s*(.*)$/.exec(line);
    if (!m) continue;
    const key = m[1].trim().toLowerCase();
    let value = m[2].trim();
    if (KNOWN.has(key)) value = value.toLowerCase();
    if (section) section.props.set(key, value);
    else if (key === 'root') file.root = value === 'true';
  }
  return file;
}

const LITERAL = /[.+^$()|\\/{}*?[\]]/;

function literal(ch) {
  return LITERAL.test(ch) ? '\\' + ch : ch;
}

// The index of the "}" that closes the "{" at `open`, or -1; "\" skips a character.
function closingBrace(glob, open) {
  let depth = 0;
  for (let i = open; i < glob.length; i++) {
    const c = glob[i];
    if (c === '\\') {
      i++;
    } else if (c === '{') {
      depth++;
    } else if (c === '}') {
      depth--;
      if (depth === 0) return i;
    }
  }
  return -1;
}

// The inside of a brace split at commas outside nested braces and not escaped.
function splitList(inner) {
  const parts = [];
  let depth = 0;
  let start = 0;
  for (let i = 0; i < inner.length; i++) {
    const c = inner[i];
    if (c === '\\') i++;
    else if (c === '{') depth++;
    else if (c === '}') depth--;
    else if (c === ',' && depth === 0) {
      parts.push(inner.slice(start, i));
      start = i + 1;
    }
  }
  parts.push(inner.slice(start));
  return parts;
}

function convertBrace(inner) {
  const range = /^(-?\d+)\.\.(-?\d+)$/.exec(inner);
  if (range) {
    const a = Number(range[1]);
    const b = Number(range[2]);
    const lo = Math.min(a, b);
    const hi = Math.max(a, b);
    if (hi - lo + 1 > EC_RANGE_LIMIT) return '-?\\d+';
    const all = [];
    for (let n = lo; n <= hi; n++) all.push(String(n).replace('-', '\\-'));
    return `(?:${all.join('|')})`;
  }
  const parts = splitList(inner);
  if (parts.length >= 2) return `(?:${parts.map((p) => editorConfigGlob(p)).join('|')})`;
  return '\\{' + editorConfigGlob(inner) + '\\}';
}

/** The regular-expression source of a glob. */
export function editorConfigGlob(glob) {
  let out = '';
  for (let i = 0; i < glob.length; i++) {
    const c = glob[i];
    if (c === '\\') {
      if (i + 1 < glob.length) out += literal(glob[++i]);
      else out += '\\\\';
    } else if (c === '/' && glob.startsWith('/**/', i)) {
      // "a/**/b" also matches "a/b".
      out += '(?:/|/.*/)';
      i += 3;
    } else if (c === '*') {
      if (glob[i + 1] === '*') {
        out += '.*';
        i++;
      } else {
        out += '[^/]*';
      }
    } else if (c === '?') {
      out += '[^/]';
    } else if (c === '[') {
      let close = -1;
      for (let j = i + 1; j < glob.length; j++) {
        if (glob[j] === '\\') j++;
        else if (glob[j] === ']') {
          close = j;
          break;
        }
      }
      const inside = close > i ? glob.slice(i + 1, close) : '';
      if (close > i && !inside.includes('/')) {
        out += '[' + (inside.startsWith('!') ? '^' + inside.slice(1) : inside) + ']';
        i = close;
      } else {
        out += '\\[';
      }
    } else if (c === '{') {
      const close = closingBrace(glob, i);
      if (close < 0) {
        out += '\\{';
      } else {
        out += convertBrace(glob.slice(i + 1, close));
        i = close;
      }
    } else {
      out += literal(c);
    }
  }
  return out;
}

const compiled = new Map();

/** The compiled expression of a glob, or null when it is invalid. */
export function editorConfigRegExp(glob) {
  if (compiled.has(glob)) return compiled.get(glob);
  const anchored = glob.includes('/');
  const body = editorConfigGlob(glob.startsWith('/') ? glob.slice(1) : glob);
  let re = null;
  if (body.length <= EC_MAX_PATTERN) {
    try {
      re = new RegExp(anchored ? `^${body}$` : `^(?:.*/)?${body}$`);
    } catch {
      re = null;
    }
  }
  if (compiled.size > 2000) compiled.clear();
  compiled.set(glob, re);
  return re;
}

/** Whether a glob matches a path relative to the folder of its file. */
export function editorConfigMatch(glob, rel) {
  const re = editorConfigRegExp(glob);
  return re ? re.test(rel) : false;
}

/**
 * The properties for one document from its files, nearest folder first, each
 * {file, rel}: files up to the first root apply from the outermost inwards,
 * sections in order; "unset" removes a property.
 */
export function resolveEditorConfig(list, match = editorConfigMatch) {
  const used = [];
  for (const entry of list) {
    used.push(entry);
    if (entry.file.root) break;
  }
  const props = new Map();
  for (const { file, rel } of used.reverse()) {
    for (const section of file.sections) {
      if (!match(section.glob, rel)) continue;
      for (const [key, value] of section.props) {
        if (value === 'unset') props.delete(key);
        else props.set(key, value);
      }
    }
  }
  return props;
}

function width(value) {
  if (value === undefined || !/^\d+$/.test(value)) return undefined;
  const n = Number(value);
  return n >= 1 && n <= 16 ? n : undefined;
}

const CHARSETS = {
  latin1: ['latin1', false],
  'utf-8': ['utf-8', false],
  'utf-8-bom': ['utf-8-bom', true],
  'utf-16le': ['utf-16le', true],
  'utf-16be': ['utf-16be', true],
};

/** The options the editor and the save take from the properties; null when none applies. */
export function editorConfigOptions(props) {
  const get = (k) => props.get(k);
  const o = {};
  if (get('indent_style') === 'tab') o.insertSpaces = false;
  else if (get('indent_style') === 'space') o.insertSpaces = true;
  const tab = width(get('tab_width'));
  const indent = get('indent_size') === 'tab' ? undefined : width(get('indent_size'));
  if (tab !== undefined) o.tabWidth = tab;
  else if (indent !== undefined) o.tabWidth = indent;
  const eol = { lf: '\n', crlf: '\r\n', cr: '\r' }[get('end_of_line')];
  if (eol) o.eol = eol;
  const charset = CHARSETS[get('charset')];
  if (charset) [o.encoding, o.bom] = charset;
  if (get('trim_trailing_whitespace') === 'true') o.trimTrailing = true;
  else if (get('trim_trailing_whitespace') === 'false') o.trimTrailing = false;
  if (get('insert_final_newline') === 'true') o.finalNewline = true;
  else if (get('insert_final_newline') === 'false') o.finalNewline = false;
  return Object.keys(o).length ? o : null;
}

/** The save's clean-ups: trailing blanks and tabs off every line, one final LF. */
export function applyEditorConfigCleanup(text, options) {
  let out = text;
  if (options?.trimTrailing) out = out.replace(/[ \t]+$/gm, '');
  if (options?.finalNewline && out && !out.endsWith('\n')) out += '\n';
  return out;
}

/** The status bar tooltip's lines, "name = value", in a fixed order. */
export function describeEditorConfig(props) {
  return DESCRIBED.filter((k) => props.has(k))
    .map((k) => `${k} = ${props.get(k)}`)
    .join('\n');
}
