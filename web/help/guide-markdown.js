// The small Markdown renderer of the guide: headings with anchors, rules,
// code blocks, figures, notes, lists, tables and paragraphs, with code spans,
// strong and emphasised text and links inside. Every piece of the text is
// escaped; only links to web, mail and in-page addresses (or plain relative
// names) become links.

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

export function escapeMarkup(text) {
  return String(text).replace(/[&<>"]/g, (c) => ESCAPES[c]);
}

const HEADING = /^(#{1,4}) (.*?)(?:\s*\{#([^}\s]+)\})?\s*$/;
const RULE = /^---$/;
const FENCE = /^```/;
const IMAGE = /^!\[([^\]]*)\]\(([^)\s]*)\)\s*$/;
const NOTE = /^>/;
const BULLET = /^[-*] /;
const NUMBERED = /^\d+\. /;
const TABLE = /^\|/;
const LINK = /\[([^\]]*)\]\(([^)\s]*)\)/g;

function startsBlock(line) {
  return [HEADING, RULE, FENCE, IMAGE, NOTE, BULLET, NUMBERED, TABLE].some((re) => re.test(line));
}

/** The id a heading's text gives: plain, lower case, unaccented, hyphenated. */
export function slugOf(text) {
  const plain = String(text)
    .replace(LINK, '$1')
    .replace(/[*`_]/g, '')
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
  return plain || 'section';
}

function safeAddress(address) {
  return /^(https?:|mailto:|#)/i.test(address) || /^[A-Za-z0-9_./-]+$/.test(address);
}

// Strong and emphasised text in an escaped piece without code or links.
function emphasis(escaped) {
  return escaped
    .replace(/\*\*(?=\S)([^*]*?\S)\*\*/g, '<strong>$1</strong>')
    .replace(/(^|[^\p{L}\p{N}*])\*(?=\S)([^*]*?\S)\*(?![\p{L}\p{N}])/gu, '$1<em>$2</em>');
}

function linksAndEmphasis(text) {
  let out = '';
  let last = 0;
  for (const m of text.matchAll(LINK)) {
    out += emphasis(escapeMarkup(text.slice(last, m.index)));
    const [whole, label, address] = m;
    if (safeAddress(address)) {
      const external = /^(https?:|mailto:)/i.test(address);
      const rel = external ? ' target="_blank" rel="noopener noreferrer"' : '';
      out += `<a href="${escapeMarkup(address)}"${rel}>${emphasis(escapeMarkup(label))}</a>`;
    } else {
      out += emphasis(escapeMarkup(whole));
    }
    last = m.index + whole.length;
  }
  return out + emphasis(escapeMarkup(text.slice(last)));
}

/** Inline markup of one line or paragraph. */
export function renderInline(text) {
  let out = '';
  let i = 0;
  const src = String(text);
  while (i < src.length) {
    const tick = src.indexOf('`', i);
    if (tick < 0) break;
    const close = src.indexOf('`', tick + 1);
    if (close < 0) break;
    out += linksAndEmphasis(src.slice(i, tick)) + `<code>${escapeMarkup(src.slice(tick + 1, close))}</code>`;
    i = close + 1;
  }
  return out + linksAndEmphasis(src.slice(i));
}

function splitCells(line) {
  const cells = [];
  let cell = '';
  for (let i = 0; i < line.length; i++) {
    const c = line[i];
    if (c === '\\' && line[i + 1] === '|') {
      cell += '|';
      i++;
    } else if (c === '|') {
      cells.push(cell);
      cell = '';
    } else {
      cell += c;
    }
  }
  cells.push(cell);
  // "| a | b |" has an empty piece before the first bar and after the last.
  if (cells.length && cells[0].trim() === '') cells.shift();
  if (cells.length && cells[cells.length - 1].trim() === '') cells.pop();
  return cells.map((c) => c.trim());
}

function headingBlock(m, used, headings) {
  const level = m[1].length;
  const base = m[3] || slugOf(m[2]);
  let id = base;
  for (let n = 2; used.has(id); n++) id = `${base}-${n}`;
  used.add(id);
  headings.push({ level, id, text: m[2].replace(LINK, '$1').replace(/[*`]/g, '') });
  return `<h${level} id="${escapeMarkup(id)}">${renderInline(m[2])}</h${level}>`;
}

function tableBlock(rows) {
  let head = null;
  if (rows.length > 1 && rows[1].length && rows[1].every((c) => /^:?-{2,}:?$/.test(c))) {
    head = rows[0];
    rows = rows.slice(2);
  }
  const cells = (row, tag) => row.map((c) => `<${tag}>${renderInline(c)}</${tag}>`).join('');
  const headHtml = head && head.some((c) => c !== '') ? `<thead><tr>${cells(head, 'th')}</tr></thead>` : '';
  const bodyHtml = rows.map((r) => `<tr>${cells(r, 'td')}</tr>`).join('');
  return `<div class="table-wrap"><table>${headHtml}<tbody>${bodyHtml}</tbody></table></div>`;
}

/**
 * Renders a manual. Answers {html, headings}; `options.image` maps an image
 * source to the address to load.
 */
export function renderGuideMarkdown(text, options = {}) {
  const lines = String(text).replace(/\r\n?/g, '\n').split('\n');
  const headings = [];
  const used = new Set();
  const out = [];
  let i = 0;
  // The lines from i on that a test accepts, consumed.
  const take = (test) => {
    const got = [];
    while (i < lines.length && test(lines[i])) got.push(lines[i++]);
    return got;
  };
  while (i < lines.length) {
    const line = lines[i];
    let m;
    if (!line.trim()) {
      i++;
    } else if ((m = HEADING.exec(line))) {
      out.push(headingBlock(m, used, headings));
      i++;
    } else if (RULE.test(line)) {
      out.push('<hr>');
      i++;
    } else if (FENCE.test(line)) {
      i++;
      const body = take((l) => !FENCE.test(l));
      i++;
      out.push(`<pre><code>${escapeMarkup(body.join('\n'))}</code></pre>`);
    } else if ((m = IMAGE.exec(line))) {
      const src = typeof options.image === 'function' ? options.image(m[2]) : m[2];
      const caption = m[1] ? `<figcaption>${renderInline(m[1])}</figcaption>` : '';
      out.push(`<figure><img src="${escapeMarkup(src)}" alt="${escapeMarkup(m[1])}" loading="lazy">${caption}</figure>`);
      i++;
    } else if (NOTE.test(line)) {
      const paras = take((l) => NOTE.test(l))
        .map((l) => l.replace(/^>\s?/, ''))
        .filter((l) => l.trim())
        .map((l) => `<p>${renderInline(l)}</p>`);
      out.push(`<div class="note">${paras.join('')}</div>`);
    } else if (BULLET.test(line) || NUMBERED.test(line)) {
      const marker = NUMBERED.test(line) ? NUMBERED : BULLET;
      const items = [];
      while (i < lines.length) {
        if (marker.test(lines[i])) items.push(lines[i++].replace(marker, ''));
        else if (/^ {2,}\S/.test(lines[i])) items[items.length - 1] += ' ' + lines[i++].trim();
        else break;
      }
      const tag = marker === NUMBERED ? 'ol' : 'ul';
      out.push(`<${tag}>${items.map((it) => `<li>${renderInline(it)}</li>`).join('')}</${tag}>`);
    } else if (TABLE.test(line)) {
      out.push(tableBlock(take((l) => TABLE.test(l)).map(splitCells)));
    } else {
      i++;
      const para = [line.trim(), ...take((l) => l.trim() && !startsBlock(l)).map((l) => l.trim())];
      out.push(`<p>${renderInline(para.join(' '))}</p>`);
    }
  }
  return { html: out.join('\n'), headings };
}
