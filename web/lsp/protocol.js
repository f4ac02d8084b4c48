// The language-server table and the protocol's plain rules: document URIs,
// severities, completion kinds, the synchronisation kind, hover text,
// definition targets, rename edits and applying text edits. Nothing here
// touches the page or the back end.

import SERVER_COMMANDS from './server-commands.json' with { type: 'json' };

// The back end builds the same command file in and starts nothing else, so
// every row below names one of its lists by its program and arguments.
function commandOf(...words) {
  const key = JSON.stringify(words);
  const found = SERVER_COMMANDS.find((cmd) => JSON.stringify(cmd) === key);
  if (!found) throw new Error(`Language server command ${key} is not in server-commands.json`);
  return Object.freeze([...found]);
}

const row = (cmd, languageId) => Object.freeze({ cmd, languageId });
const TS = commandOf('typescript-language-server', '--stdio');
const CLANGD = commandOf('clangd');
const BASH = commandOf('bash-language-server', 'start');

/** The server of each language id: the program (first word, found on the PATH) and the languageId sent. */
export const LSP_SERVERS = Object.freeze({
  javascript: row(TS, 'typescript'),
  typescript: row(TS, 'typescript'),
  tsx: row(TS, 'typescriptreact'),
  jsx: row(TS, 'javascriptreact'),
  json: row(commandOf('vscode-json-languageserver', '--stdio'), 'json'),
  python: row(commandOf('pylsp'), 'python'),
  rust: row(commandOf('rust-analyzer'), 'rust'),
  c: row(CLANGD, 'c'),
  cpp: row(CLANGD, 'cpp'),
  csharp: row(commandOf('omnisharp', '--languageserver'), 'csharp'),
  go: row(commandOf('gopls'), 'go'),
  java: row(commandOf('jdtls'), 'java'),
  ruby: row(commandOf('solargraph', 'stdio'), 'ruby'),
  php: row(commandOf('intelephense', '--stdio'), 'php'),
  html: row(commandOf('vscode-html-languageserver', '--stdio'), 'html'),
  css: row(commandOf('vscode-css-languageserver', '--stdio'), 'css'),
  bash: row(BASH, 'shellscript'),
  shell: row(BASH, 'shellscript'),
});

/** The server entry of a language id, or null. */
export function lspServerFor(language) {
  return Object.prototype.hasOwnProperty.call(LSP_SERVERS, language) ? LSP_SERVERS[language] : null;
}

/** What the client tells a server it can do, in `initialize`. */
export const LSP_CLIENT_CAPABILITIES = Object.freeze({
  general: { positionEncodings: ['utf-16'] },
  textDocument: {
    synchronization: { didSave: true, dynamicRegistration: false },
    completion: { completionItem: { snippetSupport: false, documentationFormat: ['plaintext', 'markdown'] } },
    hover: { contentFormat: ['plaintext', 'markdown'] },
    definition: { linkSupport: true },
    rename: { prepareSupport: false },
    formatting: {},
    publishDiagnostics: { relatedInformation: false },
  },
  workspace: { workspaceFolders: true, configuration: true, applyEdit: false },
  window: { workDoneProgress: false },
});

// ---- URIs ----

const KEPT = /[A-Za-z0-9\-._~]/;

function encodeSegment(segment) {
  let out = '';
  for (const ch of segment) {
    if (KEPT.test(ch)) {
      out += ch;
      continue;
    }
    for (const byte of new TextEncoder().encode(ch)) out += '%' + byte.toString(16).toUpperCase().padStart(2, '0');
  }
  return out;
}

/** "file://" and the path with each segment percent-encoded; a path without a leading "/" gets "file:///". */
export function pathToFileUri(path) {
  const text = String(path).replace(/\\/g, '/');
  const encoded = text.split('/').map(encodeSegment).join('/');
  return text.startsWith('/') ? 'file://' + encoded : 'file:///' + encoded;
}

function decodePercent(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    // A stray "%" that starts no escape stays as it is; the rest still decodes.
    const bytes = [];
    const enc = new TextEncoder();
    for (let i = 0; i < text.length;) {
      const hex = text.slice(i + 1, i + 3);
      if (text[i] === '%' && /^[0-9A-Fa-f]{2}$/.test(hex)) {
        bytes.push(parseInt(hex, 16));
        i += 3;
      } else {
        const cp = text.codePointAt(i);
        const ch = String.fromCodePoint(cp);
        bytes.push(...enc.encode(ch));
        i += ch.length;
      }
    }
    return new TextDecoder().decode(new Uint8Array(bytes));
  }
}

/**
 * The path of a "file://" URI (any letter case), percent-decoded, or null for
 * other schemes. "/C:/x" becomes "C:\x"; a host form "//host/s" becomes "\\host\s".
 */
export function fileUriToPath(uri) {
  const text = String(uri ?? '');
  if (text.slice(0, 7).toLowerCase() !== 'file://') return null;
  const path = decodePercent(text.slice(7));
  if (/^\/[A-Za-z]:/.test(path)) return path.slice(1).replace(/\//g, '\\');
  if (!path.startsWith('/')) return '\\\\' + path.replace(/\//g, '\\');
  return path;
}

/**
 * True when two URIs name one document. Servers escape paths differently
 * ("(1)" or "%281%29"), so file URIs compare by their decoded path.
 */
export function sameUri(a, b) {
  if (a === b) return true;
  const pa = fileUriToPath(a);
  return pa !== null && pa === fileUriToPath(b);
}

// ---- messages ----

const SEVERITIES = { 1: 'error', 2: 'warning', 3: 'info', 4: 'hint' };

/** The engine's severity name of a diagnostic severity; missing or unknown is "error". */
export function severityName(severity) {
  return Object.prototype.hasOwnProperty.call(SEVERITIES, severity) ? SEVERITIES[severity] : 'error';
}

/** Completion item kind → the engine's completion type (null: no icon class). */
export const COMPLETION_KINDS = Object.freeze({
  1: null,
  2: 'method',
  3: 'function',
  4: 'constructor',
  5: 'field',
  6: 'variable',
  7: 'class',
  8: 'interface',
  9: 'module',
  10: 'property',
  11: null,
  12: null,
  13: 'enum',
  14: 'keyword',
  15: 'snippet',
  16: null,
  17: null,
  18: null,
  19: null,
  20: 'enumMember',
  21: 'constant',
  22: 'struct',
  23: 'event',
  24: 'operator',
  25: 'typeParameter',
});

/** The text synchronisation kind of an `initialize` answer: 0 or 2 as given, else 1. */
export function syncKindOf(result) {
  const sync = result && result.capabilities ? result.capabilities.textDocumentSync : undefined;
  const kind = typeof sync === 'number' ? sync : sync && typeof sync === 'object' ? sync.change : undefined;
  return kind === 0 || kind === 2 ? kind : 1;
}

/** The `initialize` parameters for a workspace root (a URI or null). */
export function initializeParams(rootUri) {
  let folders = null;
  if (rootUri) {
    const trimmed = String(rootUri).replace(/\/+$/, '');
    const name = trimmed.slice(trimmed.lastIndexOf('/') + 1) || String(rootUri);
    folders = [{ uri: rootUri, name }];
  }
  return {
    processId: null,
    clientInfo: { name: 'Torvane' },
    rootUri: rootUri || null,
    workspaceFolders: folders,
    capabilities: LSP_CLIENT_CAPABILITIES,
  };
}

/** Letters, digits, "_" and "$": what completion and rename take as a word. */
export const WORD_CHAR = /[\p{L}\p{N}_$]/u;
export const WORD_ONLY = /^[\p{L}\p{N}_$]*$/u;

/** The start of the word that ends at `at` in `text`. */
export function wordStart(text, at) {
  let i = at;
  while (i > 0) {
    const prev = text.codePointAt(i - 1);
    // a low surrogate: step over the pair
    const back = i >= 2 && prev >= 0xdc00 && prev <= 0xdfff ? 2 : 1;
    if (!WORD_CHAR.test(text.slice(i - back, i))) break;
    i -= back;
  }
  return i;
}

/** The end of the word that starts at `at` in `text`. */
export function wordEnd(text, at) {
  let i = at;
  while (i < text.length) {
    const ch = String.fromCodePoint(text.codePointAt(i));
    if (!WORD_CHAR.test(ch)) break;
    i += ch.length;
  }
  return i;
}

function documentationText(doc) {
  if (typeof doc === 'string') return doc;
  if (doc && typeof doc.value === 'string') return doc.value;
  return undefined;
}

/**
 * The completion options of a "textDocument/completion" result for the typed
 * prefix: a list, or an object whose `items` is the list.
 */
export function completionOptions(result, prefix) {
  const items = Array.isArray(result) ? result : result && Array.isArray(result.items) ? result.items : [];
  const out = [];
  for (const item of items) {
    if (!item || typeof item.label !== 'string') continue;
    const option = { label: item.label };
    const type = COMPLETION_KINDS[item.kind];
    if (type) option.type = type;
    if (typeof item.detail === 'string') option.detail = item.detail;
    const info = documentationText(item.documentation);
    if (info) option.info = info;
    if (typeof item.sortText === 'string') option.sort = item.sortText;
    const insert = typeof item.insertText === 'string' ? item.insertText : item.label;
    if (insert !== item.label) {
      if (insert.startsWith(prefix)) option.apply = insert;
      else {
        option.apply = prefix + insert;
        option.filter = prefix + insert;
      }
    }
    out.push(option);
  }
  return out;
}

const FENCE = /^\s*```[\w+-]*\s*$/;

function hoverPart(part) {
  if (typeof part === 'string') return part;
  if (part && typeof part.value === 'string') return part.value;
  return '';
}

/** The plain text of a hover answer: fences removed, trimmed; empty → null. */
export function hoverText(result) {
  const contents = result ? result.contents : undefined;
  const raw = Array.isArray(contents) ? contents.map(hoverPart).filter(Boolean).join('\n\n') : hoverPart(contents);
  const text = raw
    .trim()
    .split('\n')
    .filter((line) => !FENCE.test(line))
    .join('\n')
    .trim();
  return text || null;
}

/** The first usable target of a definition answer: {uri, line, character} (0-based), or null. */
export function definitionTarget(result) {
  const list = Array.isArray(result) ? result : result ? [result] : [];
  for (const entry of list) {
    if (!entry || typeof entry !== 'object') continue;
    const uri = typeof entry.uri === 'string' ? entry.uri : entry.targetUri;
    const range = typeof entry.uri === 'string' ? entry.range : entry.targetSelectionRange || entry.targetRange;
    const start = range && range.start;
    if (typeof uri !== 'string' || !start || typeof start !== 'object') continue;
    return { uri, line: Math.max(0, Number(start.line) || 0), character: Math.max(0, Number(start.character) || 0) };
  }
  return null;
}

/** The edits of a workspace edit by URI: `changes`, then `documentChanges`, merged per URI. */
export function workspaceEdits(edit) {
  const byUri = new Map();
  const add = (uri, edits) => {
    if (typeof uri !== 'string' || !Array.isArray(edits) || !edits.length) return;
    const key = [...byUri.keys()].find((k) => sameUri(k, uri)) ?? uri;
    byUri.set(key, [...(byUri.get(key) || []), ...edits]);
  };
  if (edit && edit.changes && typeof edit.changes === 'object') {
    for (const [uri, edits] of Object.entries(edit.changes)) add(uri, edits);
  }
  if (edit && Array.isArray(edit.documentChanges)) {
    for (const change of edit.documentChanges) {
      if (change && change.textDocument && Array.isArray(change.edits)) add(change.textDocument.uri, change.edits);
    }
  }
  return byUri;
}

// ---- text edits ----

function lineStarts(text) {
  const starts = [0];
  for (let i = text.indexOf('\n'); i !== -1; i = text.indexOf('\n', i + 1)) starts.push(i + 1);
  return starts;
}

function offsetIn(text, starts, pos) {
  const line = Math.max(0, Math.trunc(Number(pos && pos.line)) || 0);
  if (line >= starts.length) return text.length;
  const start = starts[line];
  let end = line + 1 < starts.length ? starts[line + 1] - 1 : text.length;
  if (end > start && text[end - 1] === '\r' && line + 1 < starts.length) end -= 1;
  const at = Math.min(end, start + Math.max(0, Math.trunc(Number(pos && pos.character)) || 0));
  // Never split a surrogate pair: an offset inside one moves to its start.
  const code = text.charCodeAt(at);
  return at > start && at < end && code >= 0xdc00 && code <= 0xdfff ? at - 1 : at;
}

/**
 * The text after a list of text edits ({range {start, end}, newText}) made
 * against it: positions clamped to their line, applied from the last to the first.
 */
export function applyTextEdits(text, edits) {
  const starts = lineStarts(text);
  const spans = [];
  for (const e of Array.isArray(edits) ? edits : []) {
    if (!e || !e.range) continue;
    const from = offsetIn(text, starts, e.range.start);
    const to = Math.max(from, offsetIn(text, starts, e.range.end));
    spans.push({ from, to, text: typeof e.newText === 'string' ? e.newText : '' });
  }
  spans.sort((a, b) => b.from - a.from || b.to - a.to);
  let out = text;
  for (const s of spans) out = out.slice(0, s.from) + s.text + out.slice(s.to);
  return out;
}

/**
 * The engine's diagnostics of a "textDocument/publishDiagnostics" list, given
 * the document's `offsetOf`: entries without a range or a text message are dropped.
 */
export function diagnosticsFor(list, offsetOf) {
  const out = [];
  for (const d of Array.isArray(list) ? list : []) {
    if (!d || !d.range || !d.range.start || !d.range.end || typeof d.message !== 'string') continue;
    const from = offsetOf(d.range.start.line, d.range.start.character);
    const to = offsetOf(d.range.end.line, d.range.end.character);
    const entry = { from, to: Math.max(from, to), severity: severityName(d.severity), message: d.message };
    if (typeof d.source === 'string' && d.source) entry.source = d.source;
    out.push(entry);
  }
  return out;
}
