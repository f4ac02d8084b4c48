// A user tool's command line for /bin/sh with each variable written so that
// the shell reads exactly its value, by the quoting in force where the
// variable stands: outside quotes, inside "…" or '…', inside ${…}, $(…) and
// `…` at any depth, and in the body of a here-document. Where no writing
// can keep a value whole (the word that ends a here-document, a value that
// would put that word on a line of its own, a tab "<<-" would strip), the
// line is refused with a sentence that says why.
import { translate } from '../i18n/index.js';

const VARIABLE_HERE = /\$\(([A-Za-z_][A-Za-z0-9_]*)\)/y;
const PLAIN = /^[A-Za-z0-9_@%+=:,./-]*$/;
// Characters that end an unquoted word.
const WORD_END = /[\s;&|<>()]/;

/** A command line that cannot carry a value safely; the message is the user's sentence. */
export class ToolLineError extends Error {}

// The quoting of "…", which a here-document body without quotes shares
// except that a double quote is a plain character there.
const inDoubleQuotes = (value) => value.replace(/[$`"\\]/g, '\\$&');
const inHereBody = (value) => value.replace(/[$`\\]/g, '\\$&');

// A value written so that the shell reads exactly it, where it stands.
function quoteFor(value, frame, escaped) {
  if (frame.comment) return value.replace(/\n/g, ' ');
  // A backslash just before the variable would escape the value's first
  // character; a backslash and a line break are removed by the shell, so a
  // line break after it takes the backslash away instead. An empty value
  // adds nothing, as if the variable were not there.
  if (value === '') return '';
  const lead = escaped ? '\n' : '';
  if (frame.quote === "'") return value.replace(/'/g, "'\\''");
  if (frame.quote === '"') return lead + inDoubleQuotes(value);
  if (frame.kind === 'here') return lead + inHereBody(value);
  // Inside ${…} within double quotes single quotes are plain characters and
  // an unescaped "}" ends the expansion; a double-quoted part of its own
  // keeps the value whole there, in a default word and in a pattern alike.
  if (frame.kind === 'brace' && frame.inDouble) return `${lead}"${inDoubleQuotes(value)}"`;
  if (PLAIN.test(value)) return lead + value;
  return `${lead}'${value.replace(/'/g, "'\\''")}'`;
}

// The delimiter of a here-document from `at` (just past "<<" or "<<-" and
// the blanks after it): its text as the shell compares it, whether any of it
// was quoted (then the body is taken literally), and where the word ends.
function hereWord(src, at, valueAt) {
  let word = '';
  let quoted = false;
  let i = at;
  while (i < src.length && !WORD_END.test(src[i])) {
    const name = valueAt(i);
    if (name) throw new ToolLineError(translate('$({name}) cannot stand in the word that ends a here-document; the command was not run.', { name }));
    const c = src[i];
    if (c === "'") {
      quoted = true;
      const close = src.indexOf("'", i + 1);
      const end = close < 0 ? src.length : close;
      word += src.slice(i + 1, end);
      i = end + 1;
    } else if (c === '"') {
      quoted = true;
      i++;
      while (i < src.length && src[i] !== '"') {
        if (src[i] === '\\' && /[$`"\\\n]/.test(src[i + 1] ?? '')) i++;
        word += src[i++] ?? '';
      }
      i++;
    } else if (c === '\\') {
      quoted = true;
      word += src[i + 1] ?? '';
      i += 2;
    } else {
      word += c;
      i++;
    }
  }
  return { word, quoted, end: Math.min(i, src.length) };
}

// The lines of a here-document's body as the shell compares them with the
// delimiter, each {text, from, to} over `src`: leading tabs taken off for
// "<<-", and in a body without quotes a line that ends in an odd number of
// backslashes joined with the next.
function hereLines(src, doc) {
  const lines = [];
  let pos = 0;
  while (pos < src.length) {
    const from = pos;
    let text = '';
    for (;;) {
      const nl = src.indexOf('\n', pos);
      const end = nl < 0 ? src.length : nl;
      let piece = src.slice(pos, end);
      if (doc.strip) piece = piece.replace(/^\t+/, '');
      pos = nl < 0 ? src.length : nl + 1;
      const backslashes = piece.match(/\\*$/)[0].length;
      if (!doc.quoted && nl >= 0 && backslashes % 2 === 1) {
        text += piece.slice(0, -1);
        continue;
      }
      text += piece;
      lines.push({ text, from, to: end, ended: nl >= 0 });
      break;
    }
  }
  return lines;
}

// Where a here-document's body ends in `src` from `at`: the body is every
// line before the first that reads as the delimiter, or the rest of the text
// when none does.
function hereBodyEnd(src, at, doc) {
  for (const line of hereLines(src.slice(at), doc)) {
    if (line.text === doc.word) return { body: at + line.from, after: at + line.to + (line.ended ? 1 : 0) };
  }
  return { body: src.length, after: src.length };
}

// Refuses a body whose values would end it early or lose a tab to "<<-".
// `spans` are the places of the values in `text`: {name, from, to}.
function checkHereBody(text, spans, doc) {
  for (const line of hereLines(text, doc)) {
    if (line.text === doc.word) {
      // The value in the line, or the one whose line break began it.
      const span = spans.find((s) => s.from < line.to && s.to > line.from) ?? spans.find((s) => s.to === line.from);
      if (span) {
        throw new ToolLineError(translate('The value of $({name}) would end the here-document it stands in; the command was not run.', { name: span.name }));
      }
    }
  }
  if (!doc.strip) return;
  // A tab that a value put at the start of a line.
  for (const span of spans) {
    const value = text.slice(span.from, span.to);
    const lineStart = text.lastIndexOf('\n', span.from - 1) + 1;
    const atStart = /^\t*$/.test(text.slice(lineStart, span.from)) && value.startsWith('\t');
    if (atStart || value.includes('\n\t')) {
      throw new ToolLineError(
        translate('The value of $({name}) starts a line with a tab, which "<<-" takes away; the command was not run.', { name: span.name }),
      );
    }
  }
}

/**
 * The command line with every known variable written for /bin/sh, where
 * `valueOf` (upper-case name) gives a variable's value or null for an
 * unknown name. Throws a `ToolLineError` where a value cannot be written
 * safely.
 */
export function shellLine(text, valueOf) {
  return expand(String(text ?? ''), valueOf, { kind: 'top', quote: '', comment: false }).out;
}

// The variable at `i`: its name and value, or null.
function variableAt(src, i, valueOf) {
  if (src[i] !== '$') return null;
  VARIABLE_HERE.lastIndex = i;
  const m = VARIABLE_HERE.exec(src);
  if (!m) return null;
  const value = valueOf(m[1].toUpperCase());
  return value === null || value === undefined ? null : { name: m[1].toUpperCase(), value, length: m[0].length };
}

// Expands `src` starting in `base` (the top of a line, or the body of a
// here-document without quotes); answers the text and where each value went.
function expand(src, valueOf, base) {
  const stack = [base];
  const spans = [];
  let pending = [];
  let out = '';
  let escaped = false;
  let wordStart = true;
  let i = 0;
  const valueName = (at) => variableAt(src, at, valueOf)?.name ?? null;

  // The bodies of the here-documents begun on the line that just ended.
  const readBodies = () => {
    for (const doc of pending) {
      const { body, after } = hereBodyEnd(src, i, doc);
      const inner = src.slice(i, body);
      const done = doc.quoted ? literalBody(inner, valueOf) : expand(inner, valueOf, { kind: 'here', quote: '', comment: false });
      checkHereBody(done.out, done.spans, doc);
      for (const s of done.spans) spans.push({ ...s, from: s.from + out.length, to: s.to + out.length });
      out += done.out + src.slice(body, after);
      i = after;
    }
    pending = [];
  };

  while (i < src.length) {
    const frame = stack[stack.length - 1];
    const found = variableAt(src, i, valueOf);
    if (found) {
      let quoted = quoteFor(found.value, frame, escaped);
      // Each enclosing `…` takes one layer of backslashes off first.
      for (let k = stack.length - 1; k > 0; k--) {
        if (stack[k].kind === 'backquote') quoted = quoted.replace(/[\\`$]/g, '\\$&');
      }
      spans.push({ name: found.name, from: out.length, to: out.length + quoted.length });
      out += quoted;
      escaped = false;
      wordStart = false;
      i += found.length;
      continue;
    }
    const c = src[i];
    out += c;
    i++;
    if (frame.comment) {
      if (c === '\n') {
        frame.comment = false;
        if (pending.length) readBodies();
      }
      continue;
    }
    if (escaped) {
      escaped = false;
      wordStart = false;
      continue;
    }
    if (frame.quote === "'") {
      if (c === "'") frame.quote = '';
      continue;
    }
    if (c === '\\') {
      escaped = true;
      continue;
    }
    const here = frame.kind === 'here';
    if (frame.quote === '"') {
      if (c === '"') frame.quote = '';
    } else if (here) {
      // Quotes and comments are plain characters in a here-document's body.
    } else if (c === '"' || (c === "'" && !(frame.kind === 'brace' && frame.inDouble))) {
      frame.quote = c;
    } else if (c === '#' && wordStart && frame.kind !== 'brace') {
      frame.comment = true;
    } else if ((c === ')' && frame.kind === 'paren') || (c === '}' && frame.kind === 'brace')) {
      stack.pop();
    } else if (c === '<' && src[i] === '<' && src[i + 1] !== '<' && frame.kind !== 'brace') {
      // A here-document: its delimiter now, its body after the line ends.
      out += '<';
      i++;
      const strip = src[i] === '-';
      if (strip) {
        out += '-';
        i++;
      }
      while (src[i] === ' ' || src[i] === '\t') out += src[i++];
      const doc = hereWord(src, i, valueName);
      out += src.slice(i, doc.end);
      i = doc.end;
      if (doc.word !== '' || doc.quoted) pending.push({ word: doc.word, quoted: doc.quoted, strip });
      wordStart = false;
      continue;
    } else if (c === '\n' && pending.length) {
      readBodies();
      wordStart = true;
      continue;
    }
    if (frame.quote !== "'") {
      if (c === '`') {
        if (frame.kind === 'backquote' && !frame.quote) stack.pop();
        else stack.push({ kind: 'backquote', quote: '', comment: false });
      } else if (c === '$' && src[i] === '(') {
        out += '(';
        i++;
        stack.push({ kind: 'paren', quote: '', comment: false });
      } else if (c === '$' && src[i] === '{') {
        out += '{';
        i++;
        const inDouble = frame.quote === '"' || here || (frame.kind === 'brace' && frame.inDouble);
        stack.push({ kind: 'brace', quote: '', comment: false, inDouble });
      }
    }
    wordStart = !frame.quote && /[\s;&|()<>]/.test(c);
  }
  return { out, spans };
}

// The body of a here-document whose delimiter was quoted: nothing in it is
// expanded, so each value goes in as it is.
function literalBody(src, valueOf) {
  let out = '';
  const spans = [];
  for (let i = 0; i < src.length;) {
    const found = variableAt(src, i, valueOf);
    if (found) {
      spans.push({ name: found.name, from: out.length, to: out.length + found.value.length });
      out += found.value;
      i += found.length;
    } else {
      out += src[i++];
    }
  }
  return { out, spans };
}
