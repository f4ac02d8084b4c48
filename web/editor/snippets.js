// Snippets: named bodies with numbered stops and variables, the built-in set
// of thirteen language groups, the user's set, and the arithmetic that keeps a
// session's stops on their text while the user types.

const T = '\t';

const s = (name, desc, body) => Object.freeze({ name, desc, body });

/** The built-in snippets by language id ("*" is every language). */
export const BUILTIN_SNIPPETS = Object.freeze({
  '*': [s('date', "today's date (YYYY-MM-DD)", '$CURRENT_YEAR-$CURRENT_MONTH-$CURRENT_DATE'), s('todo', 'a TODO comment', 'TODO($CURRENT_YEAR): $1')],
  html: [
    s(
      'html5',
      'HTML5 document',
      `<!DOCTYPE html>\n<html lang="en">\n${T}<head>\n${T}${T}<meta charset="UTF-8">\n${T}${T}<meta name="viewport" content="width=device-width, initial-scale=1.0">\n${T}${T}<title>$1</title>\n${T}</head>\n${T}<body>\n${T}${T}$0\n${T}</body>\n</html>`,
    ),
    s('a', '<a href="…">', '<a href="${1:#}">$0</a>'),
    s('img', '<img>', '<img src="$1" alt="$2">'),
    s('div', '<div>', '<div>$0</div>'),
    s('ul', '<ul> list', `<ul>\n${T}<li>$1</li>\n${T}<li>$0</li>\n</ul>`),
    s('link', '<link rel="stylesheet">', '<link rel="stylesheet" href="${1:style.css}">'),
  ],
  javascript: [
    s('log', 'console.log', 'console.log($1);'),
    s('fn', 'function declaration', `function \${1:name}($2) {\n${T}$0\n}`),
    s('af', 'arrow function', '(${1}) => {$0}'),
    s('if', 'if statement', `if (\${1:condition}) {\n${T}$0\n}`),
    s('for', 'for loop', `for (let \${1:i} = 0; $1 < \${2:n}; $1++) {\n${T}$0\n}`),
    s('foreach', 'for…of', `for (const \${1:item} of \${2:items}) {\n${T}$0\n}`),
    s('imp', 'import', "import { $2 } from '${1:module}';"),
  ],
  typescript: [
    s('log', 'console.log', 'console.log($1);'),
    s('fn', 'function declaration', `function \${1:name}($2): \${3:void} {\n${T}$0\n}`),
    s('if', 'if statement', `if (\${1:condition}) {\n${T}$0\n}`),
    s('int', 'interface', `interface \${1:Name} {\n${T}$0\n}`),
    s('imp', 'import', "import { $2 } from '${1:module}';"),
  ],
  python: [
    s('def', 'function', `def \${1:name}($2):\n${T}\${0:pass}`),
    s('if', 'if statement', `if \${1:condition}:\n${T}\${0:pass}`),
    s('for', 'for loop', `for \${1:item} in \${2:items}:\n${T}\${0:pass}`),
    s('class', 'class', `class \${1:Name}:\n${T}def __init__(self$2):\n${T}${T}\${0:pass}`),
    s('main', 'if __name__ == "__main__"', `if __name__ == "__main__":\n${T}\${0:main()}`),
  ],
  c: [
    s('main', 'main function', `int main(int argc, char **argv) {\n${T}$0\n${T}return 0;\n}`),
    s('for', 'for loop', `for (int \${1:i} = 0; $1 < \${2:n}; $1++) {\n${T}$0\n}`),
    s('inc', '#include', '#include <${1:stdio.h}>'),
  ],
  cpp: [
    s('main', 'main function', `int main(int argc, char** argv) {\n${T}$0\n${T}return 0;\n}`),
    s('for', 'range-based for', `for (const auto& \${1:item} : \${2:items}) {\n${T}$0\n}`),
    s('inc', '#include', '#include <${1:iostream}>'),
  ],
  csharp: [
    s('main', 'Main method', `static void Main(string[] args)\n{\n${T}$0\n}`),
    s('for', 'for loop', `for (int \${1:i} = 0; $1 < \${2:n}; $1++)\n{\n${T}$0\n}`),
    s('prop', 'property', 'public ${1:int} ${2:Name} { get; set; }'),
  ],
  java: [
    s('main', 'main method', `public static void main(String[] args) {\n${T}$0\n}`),
    s('for', 'for loop', `for (int \${1:i} = 0; $1 < \${2:n}; $1++) {\n${T}$0\n}`),
    s('sout', 'System.out.println', 'System.out.println($1);'),
  ],
  css: [
    s('mq', 'media query', `@media (max-width: \${1:600px}) {\n${T}$0\n}`),
    s('flex', 'flexbox', `display: flex;\njustify-content: \${1:center};\nalign-items: \${2:center};`),
    s('grid', 'grid', `display: grid;\ngrid-template-columns: \${1:repeat(3, 1fr)};\ngap: \${2:1rem};`),
  ],
  markdown: [
    s('h1', 'heading', '# ${1:Title}'),
    s('link', 'link', '[${1:text}](${2:url})'),
    s('img', 'image', '![${1:alt}](${2:src})'),
    s('code', 'fenced code block', '```${1:lang}\n$0\n```'),
    s('table', 'table', '| ${1:Header} | ${2:Header} |\n| --- | --- |\n| ${3} | ${4} |'),
  ],
  shell: [
    s('if', 'if statement', `if [ \${1:condition} ]; then\n${T}$0\nfi`),
    s('for', 'for loop', `for \${1:item} in \${2:items}; do\n${T}$0\ndone`),
    s('fn', 'function', `\${1:name}() {\n${T}$0\n}`),
  ],
  sql: [
    s('sel', 'SELECT', 'SELECT ${1:*} FROM ${2:table} WHERE ${3:1};'),
    s('ins', 'INSERT', 'INSERT INTO ${1:table} (${2:columns}) VALUES (${3:values});'),
    s('upd', 'UPDATE', 'UPDATE ${1:table} SET ${2} = ${3} WHERE ${4:1};'),
  ],
});

/** {filename, name, ext} of a document name. */
export function snippetNameParts(filename) {
  const file = filename || '';
  const dot = file.lastIndexOf('.');
  return {
    filename: file,
    name: dot > 0 ? file.slice(0, dot) : file,
    ext: dot >= 0 ? file.slice(dot + 1) : '',
  };
}

const two = (n) => String(n).padStart(2, '0');

function variables(parts, date) {
  return {
    FILENAME: parts.filename,
    TM_FILENAME: parts.filename,
    NAME: parts.name,
    TM_FILENAME_BASE: parts.name,
    EXT: parts.ext,
    CURRENT_YEAR: String(date.getFullYear()).padStart(4, '0'),
    CURRENT_MONTH: two(date.getMonth() + 1),
    CURRENT_DATE: two(date.getDate()),
    CURRENT_DAY: two(date.getDate()),
    CURRENT_HOUR: two(date.getHours()),
    CURRENT_MINUTE: two(date.getMinutes()),
    CURRENT_SECOND: two(date.getSeconds()),
  };
}

const NAME_START = /[A-Za-z_]/;
const NAME_CHAR = /[A-Za-z0-9_]/;

/** {text, stops: [{from, to}]}: the body with its variables and placeholders written out. */
export function expandSnippet(body, parts, date = new Date()) {
  const vars = variables(parts || snippetNameParts(''), date);
  const value = (name) => (Object.hasOwn(vars, name) ? vars[name] : '');
  const texts = new Map();
  const found = [];
  let out = '';
  const placeholder = (number, fallback) => {
    if (!texts.has(number)) texts.set(number, fallback);
    const text = texts.get(number);
    found.push({ number, from: out.length, to: out.length + text.length, seq: found.length });
    out += text;
  };
  let i = 0;
  while (i < body.length) {
    const c = body[i];
    if (c === '\\') {
      if (i + 1 < body.length) {
        out += body[i + 1];
        i += 2;
      } else {
        out += c;
        i++;
      }
      continue;
    }
    if (c !== '$') {
      out += c;
      i++;
      continue;
    }
    const next = body[i + 1];
    if (next === '$') {
      out += '$';
      i += 2;
    } else if (next === '{') {
      const close = body.indexOf('}', i + 2);
      if (close < 0) {
        out += '$';
        i++;
        continue;
      }
      const content = body.slice(i + 2, close);
      const ph = /^(\d+)(?::([\s\S]*))?$/.exec(content);
      if (ph) placeholder(Number(ph[1]), ph[2] ?? '');
      else if (/^[A-Za-z_][A-Za-z0-9_]*$/.test(content)) out += value(content);
      else out += '${' + content + '}';
      i = close + 1;
    } else if (next !== undefined && next >= '0' && next <= '9') {
      placeholder(Number(next), '');
      i += 2;
    } else if (next !== undefined && NAME_START.test(next)) {
      let j = i + 1;
      while (j < body.length && NAME_CHAR.test(body[j])) j++;
      out += value(body.slice(i + 1, j));
      i = j;
    } else {
      out += '$';
      i++;
    }
  }
  const rank = (n) => (n === 0 ? Infinity : n);
  found.sort((a, b) => rank(a.number) - rank(b.number) || a.seq - b.seq);
  return { text: out, stops: found.map(({ from, to }) => ({ from, to })) };
}

/** Built-in snippets of the language, then built-in "*", then the user's of the language, then the user's "*". */
export function findSnippets(languageId, userSet = {}) {
  const list = (set, key) => (set && Object.hasOwn(set, key) && Array.isArray(set[key]) ? set[key] : []);
  return [...list(BUILTIN_SNIPPETS, languageId), ...list(BUILTIN_SNIPPETS, '*'), ...list(userSet, languageId), ...list(userSet, '*')];
}

/** The first snippet of the list whose name equals `name` in any letter case. */
export function findSnippet(languageId, name, userSet = {}) {
  const want = String(name).toLowerCase();
  return findSnippets(languageId, userSet).find((sn) => String(sn.name).toLowerCase() === want) ?? null;
}

/** The user set parsed from the editor's text, or the reason it is refused. */
export function parseSnippetSet(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (err) {
    return { error: err.message };
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return { error: 'object' };
  for (const [key, list] of Object.entries(value)) {
    if (!Array.isArray(list)) return { error: 'list for ' + key };
    for (const entry of list) {
      if (!entry || typeof entry !== 'object' || typeof entry.name !== 'string' || typeof entry.body !== 'string') {
        return { error: 'snippet shape' };
      }
    }
  }
  return { set: value };
}

/**
 * The session's stops after one change of the text ([from, to) replaced by
 * `inserted` characters): stops after it move by the difference; a stop the
 * change touches or overlaps grows or shrinks with it (typing over "i" with
 * "index" makes the stop "index"); stops before it stay.
 */
export function mapStops(stops, from, to, inserted) {
  const delta = inserted - (to - from);
  return stops.map((stop) => {
    if (to < stop.from) return { from: stop.from + delta, to: stop.to + delta };
    if (from > stop.to) return stop;
    const start = Math.min(stop.from, from);
    return { from: start, to: Math.max(start, Math.max(stop.to, to) + delta) };
  });
}
