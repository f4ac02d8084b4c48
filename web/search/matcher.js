// The matcher of the find bar and of find and replace in files: every
// match of a plain or regular-expression query in a text, and the
// expansion of a replacement text for one match.

const SPECIAL = /[.*+?^${}()|[\]\\]/g;

/** The regular expression a query is matched with, or null when it does not compile. */
export function queryRegExp(query, options = {}) {
  return compile(query, options);
}

function compile(query, options) {
  let source = query;
  if (!options.regex) {
    source = query.replace(SPECIAL, '\\$&');
    if (options.wholeWord) source = `\\b${source}\\b`;
  }
  try {
    return new RegExp(source, options.caseSensitive ? 'g' : 'gi');
  } catch {
    return null;
  }
}

// Offsets are UTF-16 code units, end exclusive. Empty matches are skipped
// and the scan moves on by one code unit, so it never stays in place.
export function findMatches(text, query, options = {}) {
  const scan = matchScan(text, query, options);
  scan.step();
  return scan.matches;
}

/** Matches looked for between two looks at the clock. */
const MATCHES_PER_LOOK = 256;

/**
 * The scan of `findMatches` made a stretch at a time: `step(until)` goes
 * on until the clock (`now`, ms) passes `until` and answers true when the
 * text is done; `matches` holds the matches found so far. A stretch ends
 * between two matches, so the scan finds exactly what one call finds.
 */
export function matchScan(text, query, options = {}, now = () => performance.now()) {
  const re = query ? compile(query, options) : null;
  const matches = [];
  let done = !re;
  const step = (until = Infinity) => {
    for (let looks = 0; !done; looks++) {
      if (looks === MATCHES_PER_LOOK) {
        if (now() >= until) return false;
        looks = 0;
      }
      const m = re.exec(text);
      if (!m) {
        done = true;
        break;
      }
      if (m[0].length === 0) {
        re.lastIndex = m.index + 1;
        continue;
      }
      const match = { start: m.index, end: m.index + m[0].length };
      if (options.regex) {
        match.groups = Array.from(m);
        match.named = m.groups;
      }
      matches.push(match);
    }
    return true;
  };
  return { step, matches };
}

function isDigit(c) {
  return c >= '0' && c <= '9';
}

// `\n`, `\t`, `\\`, `$$`, `$&`, `$<name>` and `$1` to `$99`; a two-digit
// number past the last group is the first digit's group and a literal digit.
export function expandReplacement(replacement, match, regex) {
  if (!regex) return replacement;
  const groups = match.groups ?? [];
  const named = match.named;
  let out = '';
  let i = 0;
  while (i < replacement.length) {
    const c = replacement[i];
    const next = replacement[i + 1];
    if (c === '\\' && (next === 'n' || next === 't' || next === '\\')) {
      out += next === 'n' ? '\n' : next === 't' ? '\t' : '\\';
      i += 2;
      continue;
    }
    if (c === '$' && next === '$') {
      out += '$';
      i += 2;
      continue;
    }
    if (c === '$' && next === '&') {
      out += groups[0] ?? '';
      i += 2;
      continue;
    }
    if (c === '$' && next === '<') {
      const close = replacement.indexOf('>', i + 2);
      const name = close < 0 ? null : replacement.slice(i + 2, close);
      if (name !== null && named && Object.prototype.hasOwnProperty.call(named, name)) {
        out += named[name] ?? '';
        i = close + 1;
        continue;
      }
      out += c;
      i += 1;
      continue;
    }
    if (c === '$' && isDigit(next)) {
      const two = isDigit(replacement[i + 2]);
      let k = Number(two ? next + replacement[i + 2] : next);
      let used = two ? 3 : 2;
      if (two && k >= groups.length) {
        k = Number(next);
        used = 2;
      }
      if (k >= 1 && k < groups.length) {
        out += groups[k] ?? '';
      } else {
        out += replacement.slice(i, i + used);
      }
      i += used;
      continue;
    }
    out += c;
    i += 1;
  }
  return out;
}
