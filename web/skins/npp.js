// Reading Notepad++ theme files (stylers.xml and its theme files) and shortcuts.xml.
// The files are flat, attribute-only XML, so a scan of the elements is enough.

export function isNppFile(text) {
  return /<NotepadPlus(?:\s|>)/.test(stripComments(String(text)));
}

function stripComments(text) {
  return text.replace(/<!--[\s\S]*?(?:-->|$)/g, '');
}

// One attribute map per <tag ...> element, in document order. Values are taken literally.
function elements(text, tag) {
  const out = [];
  const re = new RegExp('<' + tag + '\\b([^>]*)>', 'g');
  const attr = /([A-Za-z_:][A-Za-z0-9\-_:.]*)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;
  let m;
  while ((m = re.exec(text))) {
    const map = new Map();
    let a;
    attr.lastIndex = 0;
    while ((a = attr.exec(m[1]))) if (!map.has(a[1])) map.set(a[1], a[2] ?? a[3]);
    out.push(map);
  }
  return out;
}

export function nppColor(value) {
  if (value === undefined || value === null) return null;
  const t = String(value).trim().replace(/^#/, '');
  if (/^[0-9a-f]{6}$/i.test(t)) return '#' + t.toUpperCase();
  if (/^[0-9a-f]{8}$/i.test(t)) return '#' + t.slice(0, 6).toUpperCase();
  return null;
}

const rgb = (c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16));

// This reader's own mix: a + (b − a)·t, written in upper case.
function mix(a, b, t) {
  const x = rgb(a);
  const y = rgb(b);
  return (
    '#' +
    x
      .map((v, i) =>
        Math.max(0, Math.min(255, Math.round(v + (y[i] - v) * t)))
          .toString(16)
          .padStart(2, '0'),
      )
      .join('')
      .toUpperCase()
  );
}

function isDark(c) {
  const lin = (v) => {
    v /= 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  const [r, g, b] = rgb(c);
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b) < 0.5;
}

const KINDS = [
  ['comment', (n) => n.startsWith('COMMENT') || n.endsWith('COMMENT') || n.startsWith('BLOCK COMMENT') || n.startsWith('LINE COMMENT')],
  ['string', (n) => n.includes('STRING') || n === 'CHAR'],
  ['number', (n) => n.includes('NUMBER') || ['HEX', 'OCTAL', 'BIN'].includes(n)],
  ['keyword', (n) => n.includes('INSTRUCTION WORD') || n.includes('KEYWORD') || n.includes('RESERVED') || n.startsWith('WORD')],
  ['type', (n) => n.includes('TYPE WORD') || n === 'TYPE' || n.startsWith('CLASS') || ['STRUCT', 'ENUM', 'INTERFACE', 'TRAIT'].includes(n)],
  ['constant', (n) => n.includes('CONSTANT') || n.includes('PREPROCESSOR') || n.includes('MACRO') || n === 'LABEL'],
  ['operator', (n) => n.includes('OPERATOR')],
  ['function', (n) => n.includes('FUNCTION') || n.includes('METHOD')],
  ['attr', (n) => n.includes('ATTRIBUTE')],
  ['property', (n) => n.includes('PROPERTY')],
  ['tag', (n) => n.includes('TAG')],
  ['heading', (n) => n.includes('HEADING') || n.includes('TITLE')],
  ['variable', (n) => n.includes('VARIABLE') || n.includes('IDENTIFIER')],
];
export const TOKEN_KINDS = Object.freeze(KINDS.map(([k]) => k));

/** The token kind of a Notepad++ style name, or null. */
export function styleKind(name) {
  const n = String(name).toUpperCase();
  const hit = KINDS.find(([, test]) => test(n));
  return hit ? hit[0] : null;
}

export function parseStylers(text, name = 'Default') {
  const src = stripComments(String(text));
  const widgets = new Map();
  for (const el of elements(src, 'WidgetStyle')) {
    const n = (el.get('name') || '').trim();
    if (!n || widgets.has(n)) continue;
    widgets.set(n, { fg: nppColor(el.get('fgColor')), bg: nppColor(el.get('bgColor')) });
  }
  const w = (n, side) => widgets.get(n)?.[side] ?? null;
  const bg = w('Default Style', 'bg') ?? '#FFFFFF';
  const dark = isDark(bg);
  const fg = w('Default Style', 'fg') ?? (dark ? '#F0F0F0' : '#000000');
  const tok = {};
  for (const el of elements(src, 'WordsStyle')) {
    const n = (el.get('name') || '').trim();
    if (!n || n.toUpperCase() === 'DEFAULT') continue;
    const kind = styleKind(n);
    if (!kind || tok[kind]) continue;
    const c = nppColor(el.get('fgColor'));
    if (c) tok[kind] = c;
  }
  const accent = tok.keyword ?? tok.type ?? (dark ? '#1E9BFF' : '#0B5CAD');
  return {
    name,
    dark,
    bg,
    fg,
    fgDim: w('Line number margin', 'fg') ?? mix(fg, bg, 0.45),
    panel: mix(bg, fg, 0.04),
    panelAlt: mix(bg, fg, 0.09),
    accent,
    accentSoft: mix(accent, '#FFFFFF', 0.35),
    cursor: w('Selected text colour', 'bg') ?? (dark ? '#2A4A7A' : '#C4DDFF'),
    cursorOff: w('Current line background colour', 'bg') ?? mix(bg, fg, 0.06),
    marked: w('Smart HighLighting', 'bg') ?? mix(accent, bg, 0.6),
    border: w('Indent guideline style', 'fg') ?? mix(fg, bg, 0.3),
    header: mix(bg, fg, 0.03),
    status: mix(bg, fg, 0.03),
    dialog: mix(bg, fg, 0.05),
    danger: tok.constant ?? '#E0344B',
    ok: tok.function ?? '#12A870',
    tok,
  };
}

export function stylersToSkin(p) {
  const slug = String(p.name || 'default')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  const t = p.tok || {};
  const vars = {
    bg: p.bg,
    'bg-alt': p.panelAlt,
    panel: p.panel,
    'panel-alt': p.panelAlt,
    fg: p.fg,
    'fg-dim': p.fgDim,
    accent: p.accent,
    'accent-soft': p.accentSoft,
    'accent-hover': p.accentSoft,
    'accent-fg': p.dark ? '#FFFFFF' : p.bg,
    cursor: p.cursor,
    'cursor-fg': p.fg,
    'cursor-off': p.cursorOff,
    marked: p.marked,
    dir: t.type ?? p.accent,
    border: p.border,
    header: p.header,
    status: p.status,
    dialog: p.dialog,
    danger: p.danger,
    ok: p.ok,
    track: p.cursorOff,
    'app-bg': p.bg,
    'panel-bg': p.panel,
    'dialog-bg': p.dialog,
    'icon-dir': t.type ?? p.accent,
    'icon-arc': t.constant ?? p.marked,
    'icon-img': t.string ?? p.accent,
    'icon-code': t.function ?? p.ok,
    'icon-media': p.danger,
    'icon-file': p.fgDim,
  };
  for (const k of TOKEN_KINDS) if (t[k]) vars['tok-' + k] = t[k];
  return {
    id: slug ? 'npp-' + slug : 'npp-import',
    name: p.name === 'Default' ? 'Notepad++' : 'Notepad++ · ' + p.name,
    dark: !!p.dark,
    vars,
  };
}

// Notepad++ command ids and the commands they become here.
const COMMANDS = new Map([
  [41001, 'file.new'],
  [41002, 'file.open'],
  [41004, 'file.close'],
  [41005, 'file.closeAll'],
  [41006, 'file.save'],
  [41007, 'file.saveAs'],
  [41008, 'file.saveAll'],
  [41016, 'app.quit'],
  [42001, 'edit.cut'],
  [42002, 'edit.copy'],
  [42003, 'edit.paste'],
  [42008, 'edit.undo'],
  [42009, 'edit.redo'],
  [42010, 'edit.selectAll'],
  [42024, 'edit.deleteLine'],
  [42025, 'edit.duplicateLine'],
  [42028, 'edit.toggleComment'],
  [43001, 'search.find'],
  [43002, 'search.next'],
  [43003, 'search.prev'],
  [43010, 'search.replace'],
  [43022, 'search.gotoLine'],
  [43044, 'search.findInFiles'],
  [44022, 'view.wrap'],
  [44024, 'zoom.in'],
  [44025, 'zoom.out'],
  [44026, 'zoom.reset'],
]);

const NAMED_KEYS = new Map([
  [8, 'Backspace'],
  [9, 'Tab'],
  [13, 'Enter'],
  [27, 'Esc'],
  [32, 'Space'],
  [33, 'PageUp'],
  [34, 'PageDown'],
  [35, 'End'],
  [36, 'Home'],
  [37, 'Left'],
  [38, 'Up'],
  [39, 'Right'],
  [40, 'Down'],
  [45, 'Insert'],
  [46, 'Delete'],
  [106, 'Num*'],
  [107, 'Num+'],
  [109, 'Num-'],
  [111, 'Num/'],
]);

/**
 * The program's key name of a Windows virtual-key code, or null. The key map
 * reads a keypad digit as that digit (only the keypad's + - * / have names of
 * their own), so keypad digits become digits; a "Num0" would never match a key.
 */
export function keyName(code) {
  if (NAMED_KEYS.has(code)) return NAMED_KEYS.get(code);
  if (code >= 96 && code <= 105) return String(code - 96);
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) return String.fromCharCode(code);
  if (code >= 112 && code <= 123) return 'F' + (code - 111);
  return null;
}

export function parseShortcuts(text) {
  const keys = {};
  let imported = 0;
  let skipped = 0;
  for (const el of elements(stripComments(String(text)), 'Shortcut')) {
    const idText = (el.get('id') || '').trim();
    const command = /^\d+$/.test(idText) ? COMMANDS.get(Number(idText)) : undefined;
    const m = /^\s*(\d+)/.exec(el.get('Key') || '');
    const name = m ? keyName(Number(m[1])) : null;
    if (!command || !name) {
      skipped++;
      continue;
    }
    const yes = (k) => el.get(k) === 'yes';
    const combo = (yes('Ctrl') ? 'Ctrl+' : '') + (yes('Alt') ? 'Alt+' : '') + (yes('Shift') ? 'Shift+' : '') + name;
    (keys[command] ||= []).push(combo);
    imported++;
  }
  return { keys, imported, skipped };
}
