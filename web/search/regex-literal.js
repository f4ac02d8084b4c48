// The longest run of plain characters that every match of a regular
// expression must hold, so the candidate walk can leave out files without
// it. Conservative: null whenever a run is not certain (an alternation at
// the top level, or nothing but classes, groups and escapes).

const CLASS_ESCAPES = new Set([...'dDwWsSbBfnrtvcxuk0123456789pP']);

/** The end of the group or class that starts at `i` (the index past it). */
function skipGroup(source, i) {
  let depth = 0;
  let inClass = false;
  for (; i < source.length; i++) {
    const c = source[i];
    if (c === '\\') {
      i++;
      continue;
    }
    if (inClass) {
      if (c === ']') inClass = false;
      continue;
    }
    if (c === '[') inClass = true;
    else if (c === '(') depth++;
    else if (c === ')' && --depth === 0) return i + 1;
  }
  return source.length;
}

function skipClass(source, i) {
  for (i++; i < source.length; i++) {
    if (source[i] === '\\') i++;
    else if (source[i] === ']') return i + 1;
  }
  return source.length;
}

/** The quantifier at `i`: its length and whether it allows zero. */
function quantifierAt(source, i) {
  const c = source[i];
  let len = 0;
  let optional = false;
  if (c === '*' || c === '?') [len, optional] = [1, true];
  else if (c === '+') len = 1;
  else if (c === '{') {
    const m = /^\{(\d+)(,\d*)?\}/.exec(source.slice(i));
    if (m) [len, optional] = [m[0].length, Number(m[1]) === 0];
  }
  if (len && source[i + len] === '?') len++;
  return { len, optional };
}

/**
 * The required literal of a regular expression, or null.
 * @param {string} source the expression as the user typed it
 * @param {boolean} caseSensitive without it only ASCII runs are kept, which
 *   the walk's case folding matches exactly as the expression does
 */
export function requiredLiteral(source, caseSensitive) {
  const runs = [];
  let run = '';
  const end = () => {
    if (run) runs.push(run);
    run = '';
  };
  let i = 0;
  while (i < source.length) {
    const c = source[i];
    let literal = null;
    let next = i + 1;
    if (c === '|') return null;
    if (c === '\\') {
      const e = source[i + 1];
      if (e === undefined || CLASS_ESCAPES.has(e) || /[A-Za-z]/.test(e)) literal = null;
      else literal = e;
      next = i + 2;
      if (e === 'x') next = i + 4;
      else if (e === 'u') next = i + 6;
      else if (e === 'c') next = i + 3;
    } else if (c === '(') next = skipGroup(source, i);
    else if (c === '[') next = skipClass(source, i);
    else if (c === '.' || c === '^' || c === '$') literal = null;
    else if (c === '{' && quantifierAt(source, i).len) return null;
    else if (c === ')' || c === '*' || c === '+' || c === '?') return null;
    else literal = c;
    if (literal !== null && !caseSensitive && literal.charCodeAt(0) > 0x7f) literal = null;
    if (literal !== null && (literal === '\n' || literal === '\r' || /[\uD800-\uDFFF]/.test(literal))) literal = null;
    const q = quantifierAt(source, next);
    if (literal === null) {
      end();
    } else if (q.optional) {
      end();
    } else {
      run += literal;
      if (q.len) end();
    }
    i = next + q.len;
  }
  end();
  let best = null;
  for (const r of runs) if (!best || r.length > best.length) best = r;
  return best;
}

/**
 * Whether every match of an expression (flags g or gi) lies within one line
 * and is found alike in that line alone: nothing in it can match a line
 * end, and no "^" or "$" anchors it to the whole text. Then the lines the
 * walk picked for the expression's plain run hold all of its matches.
 */
export function withinLines(source) {
  let inClass = false;
  for (let i = 0; i < source.length; i++) {
    const c = source[i];
    if (c === '\\') {
      const e = source[i + 1];
      if (e === undefined) return false;
      if (inClass ? !/[wdS\]\\\-[.^$*+?(){}|/]/.test(e) : /[sWDnrxuc]/.test(e)) return false;
      i++;
      continue;
    }
    if (inClass) {
      if (c === ']') inClass = false;
      else if (c.charCodeAt(0) < 0x20) return false;
      continue;
    }
    if (c === '[') {
      if (source[i + 1] === '^') return false;
      inClass = true;
      continue;
    }
    if (c === '^' || c === '$' || c.charCodeAt(0) < 0x20) return false;
  }
  return true;
}
