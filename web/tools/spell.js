// Spell checking of prose: the word list, the marks of a text, the forms a
// word may take and the suggestions for a word the list lacks.
import { translate } from '../i18n/index.js';
import { spellSkipRanges } from './spell-ranges.js';

export const PROSE_LANGUAGES = Object.freeze(['plaintext', 'markdown', 'html', 'latex', 'rst', 'asciidoc']);

export function isProseLanguage(id) {
  return PROSE_LANGUAGES.includes(id);
}

export const SPELL_LIMITS = Object.freeze({
  longestText: 400_000,
  markedWithSuggestions: 40,
  suggestions: 5,
  shortestWord: 2,
  longestWord: 24,
  secondPassWord: 14,
  secondPassCandidates: 24,
});

export const WORD_LIST_PATH = 'dict/en.words.gz';
const FEWEST_WORDS = 100;

export const BRITISH_WORDS = Object.freeze({
  licence: 'license',
  defence: 'defense',
  offence: 'offense',
  practise: 'practice',
  centre: 'center',
  metre: 'meter',
  litre: 'liter',
  theatre: 'theater',
  fibre: 'fiber',
  catalogue: 'catalog',
  dialogue: 'dialog',
  programme: 'program',
  aluminium: 'aluminum',
  ageing: 'aging',
});

export const BRITISH_SUFFIXES = Object.freeze(
  [
    ['isation', 'ization'],
    ['isations', 'izations'],
    ['ise', 'ize'],
    ['ised', 'ized'],
    ['ises', 'izes'],
    ['ising', 'izing'],
    ['yse', 'yze'],
    ['ysed', 'yzed'],
    ['ysing', 'yzing'],
    ['our', 'or'],
    ['ours', 'ors'],
    ['oured', 'ored'],
    ['ouring', 'oring'],
    ['re', 'er'],
    ['res', 'ers'],
    ['grey', 'gray'],
    ['mould', 'mold'],
    ['plough', 'plow'],
    ['draught', 'draft'],
  ].map((pair) => Object.freeze(pair)),
);

/**
 * The set of words of a word list's bytes (gzip or already plain text). The
 * inflater comes with the first word list: its tables cost the start.
 */
export async function parseWordList(bytes) {
  const gzip = bytes.length > 2 && bytes[0] === 0x1f && bytes[1] === 0x8b;
  const raw = gzip ? (await import('fflate')).gunzipSync(bytes) : bytes;
  const words = new Set();
  for (const line of new TextDecoder('utf-8').decode(raw).split('\n')) {
    const word = line.trim();
    if (word) words.add(word);
  }
  if (words.size < FEWEST_WORDS) throw new Error(translate('the word list is empty'));
  return words;
}

/**
 * A loader of the word list: every call shares one load; a failed load is
 * forgotten so that the next call tries again.
 */
export function createWordListLoader({ fetch = (...a) => globalThis.fetch(...a), url = WORD_LIST_PATH } = {}) {
  let loading = null;
  async function load() {
    let response;
    try {
      response = await fetch(url);
    } catch (err) {
      throw new Error(translate('the word list could not be read ({message})', { message: err?.message ?? String(err) }));
    }
    if (!response.ok) throw new Error(translate('the word list is missing ({status})', { status: response.status }));
    let bytes;
    try {
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch (err) {
      throw new Error(translate('the word list could not be read ({message})', { message: err?.message ?? String(err) }));
    }
    try {
      return await parseWordList(bytes);
    } catch (err) {
      if (err instanceof Error && err.message === translate('the word list is empty')) throw err;
      throw new Error(translate('the word list could not be read ({message})', { message: err?.message ?? String(err) }));
    }
  }
  return function loadWordList() {
    if (!loading) {
      loading = load();
      loading.catch(() => {
        loading = null;
      });
    }
    return loading;
  };
}

/** The page's word list, loaded once. */
export const loadWordList = createWordListLoader();

/** A test for lower-case forms: the dictionary or the user's words hold it. */
export function spellLookup(dictionary, userWords = []) {
  const mine = new Set(userWords);
  return (word) => Boolean(dictionary?.has(word)) || mine.has(word);
}

const SUFFIX_RULES = [
  ['ies', ['y']],
  ['es', ['', 'e']],
  ['s', ['']],
  ['ied', ['y']],
  ['ed', ['', 'e']],
  ['ing', ['', 'e']],
  ['er', ['', 'e']],
  ['est', ['', 'e']],
  ['ly', ['']],
];
const DOUBLED = new Set('bcdfghjklmnpqrstvwxyz');

/** The forms of a word to look up: itself, its stems, its American spellings. */
export function spellVariants(word) {
  const w = word.replace(/\u2019/g, "'");
  const forms = [w];
  const add = (form) => {
    if (form.length > 1 && !forms.includes(form)) forms.push(form);
  };
  if (w.length > 3 && w.endsWith("'s")) add(w.slice(0, -2));
  // A plural possessive (users', authors') is the word before its apostrophe.
  else if (w.length > 2 && w.endsWith("'")) add(w.slice(0, -1));
  const bases = [...new Set([w, forms[forms.length - 1]])];
  for (const base of bases) {
    for (const [suffix, endings] of SUFFIX_RULES) {
      if (!base.endsWith(suffix)) continue;
      const stem = base.slice(0, -suffix.length);
      if (stem.length < 2) continue;
      for (const ending of endings) add(stem + ending);
      const last = stem[stem.length - 1].toLowerCase();
      if (stem[stem.length - 2].toLowerCase() === last && DOUBLED.has(last)) add(stem.slice(0, -1));
    }
  }
  for (const form of [...forms]) {
    const lower = form.toLowerCase();
    if (Object.hasOwn(BRITISH_WORDS, lower)) add(BRITISH_WORDS[lower]);
    for (const [ending, replacement] of BRITISH_SUFFIXES) {
      if (lower.endsWith(ending)) add(lower.slice(0, -ending.length) + replacement);
    }
  }
  return forms;
}

const LETTERS = 'abcdefghijklmnopqrstuvwxyz';

// Edits of one step, in the order suggestions are looked for.
function edits(w, insertions) {
  const out = [];
  for (let i = 0; i < w.length; i++) {
    out.push(w.slice(0, i) + w.slice(i + 1));
    if (i < w.length - 1) out.push(w.slice(0, i) + w[i + 1] + w[i] + w.slice(i + 2));
  }
  for (let i = 0; i <= w.length; i++) {
    for (const c of LETTERS) {
      out.push(w.slice(0, i) + c + w.slice(i + 1));
      if (insertions) out.push(w.slice(0, i) + c + w.slice(i));
    }
  }
  return out;
}

function commonPrefix(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  return i;
}

/** Known words one edit (or, failing that, two) away, best first. */
export function suggestSpellings(word, lookup, count = SPELL_LIMITS.suggestions) {
  const w = word.toLowerCase();
  const found = new Set();
  const keep = (candidates) => {
    for (const c of candidates) if (c !== w && !found.has(c) && lookup(c)) found.add(c);
  };
  const first = edits(w, true);
  keep(first);
  if (found.size === 0 && w.length <= SPELL_LIMITS.secondPassWord) {
    for (const c of first.slice(0, SPELL_LIMITS.secondPassCandidates)) if (c.length >= 3) keep(edits(c, false));
  }
  const sameFirst = (s) => (s[0] === w[0] ? 0 : 1);
  return [...found]
    .sort(
      (a, b) =>
        sameFirst(a) - sameFirst(b) ||
        commonPrefix(b, w) - commonPrefix(a, w) ||
        Math.abs(a.length - w.length) - Math.abs(b.length - w.length) ||
        a.localeCompare(b),
    )
    .slice(0, count);
}

const WORD_RE = /\p{L}[\p{L}'\u2019]*/gu;

function skippedByClass(word) {
  if (word.length < SPELL_LIMITS.shortestWord || word.length > SPELL_LIMITS.longestWord) return true;
  const bare = word.replace(/['\u2019]/g, '');
  if (bare.toUpperCase() === bare && bare.toLowerCase() !== bare) return true;
  return /[a-z]/.test(word) && /[A-Z]/.test(word.slice(1));
}

/** The words of a prose text that no form of is known: {from, to, word, suggestions}. */
export function checkSpelling(text, language, lookup, options = {}) {
  if (options.check === false || !isProseLanguage(language) || text.length > SPELL_LIMITS.longestText) return [];
  const skip = spellSkipRanges(text, language);
  const marks = [];
  let r = 0;
  for (const m of text.matchAll(WORD_RE)) {
    const from = m.index;
    while (r < skip.length && skip[r][1] <= from) r++;
    if (r < skip.length && skip[r][0] <= from) continue;
    const word = m[0];
    if (skippedByClass(word)) continue;
    // The word itself is the first of its forms; most words stop there.
    if (lookup(word.replace(/\u2019/g, "'").toLowerCase())) continue;
    if (spellVariants(word).some((form) => lookup(form.toLowerCase()))) continue;
    marks.push({ from, to: from + word.length, word, suggestions: [] });
  }
  if (marks.length <= SPELL_LIMITS.markedWithSuggestions) {
    for (const mark of marks) mark.suggestions = suggestSpellings(mark.word, lookup, SPELL_LIMITS.suggestions);
  }
  return marks;
}

const WORD_CHAR = /[\p{L}\p{N}_$]/u;

/** The run of letters, digits, "_" and "$" around an offset, or null. */
export function wordRangeAt(text, offset) {
  let from = Math.max(0, Math.min(offset, text.length));
  let to = from;
  while (from > 0 && WORD_CHAR.test(text[from - 1])) from--;
  while (to < text.length && WORD_CHAR.test(text[to])) to++;
  return from === to ? null : { from, to };
}
