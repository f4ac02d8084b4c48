// Small text formatters shared by every part of the page.

/** A drive and its path segments as the user would write the path. */
export function nativePathText(drive, segments = []) {
  const parts = (segments || []).map(String);
  const id = String(drive ?? '');
  if (/^[a-z]$/i.test(id)) return id.toUpperCase() + ':\\' + parts.join('\\');
  return '/' + parts.join('/');
}

const UNITS = ['KB', 'MB', 'GB', 'TB'];

/** 1536 gives "1.50 KB": two decimals below 10, one below 100, none above. */
export function formatSize(bytes) {
  const n = Number(bytes);
  if (!Number.isFinite(n) || n < 1024) return `${Number.isFinite(n) ? n : 0} B`;
  let value = n / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = value < 10 ? 2 : value < 100 ? 1 : 0;
  return `${value.toFixed(digits)} ${UNITS[unit]}`;
}

/** 1234567 gives "1 234 567". */
export function formatCount(n) {
  const value = Number(n);
  if (!Number.isFinite(value)) return '0';
  return Math.round(value).toLocaleString('en-US').replace(/,/g, ' ');
}

// The back end writes each byte of a file name that is not UTF-8 as U+FFFD
// and two hex digits, and a U+FFFD of the name as two; the name stays in
// that form wherever it names the file.
const NAME_ESCAPE = /\uFFFD(?:\uFFFD|[89A-F][0-9A-F])/g;

/** A file name as a person reads it: each byte that is not UTF-8 shows as �. */
export function shownName(name) {
  return String(name ?? '').replace(NAME_ESCAPE, '\uFFFD');
}

/**
 * When a kept version was made, in the user's locale: the time with seconds
 * (so saves a few seconds apart read apart), and the date too unless it is
 * `now`'s day. The ISO form when the locale cannot format it.
 */
export function versionTimeText(time, now = Date.now()) {
  const when = new Date(time);
  if (Number.isNaN(when.getTime())) return String(time);
  try {
    const today = new Date(now).toDateString() === when.toDateString();
    return when.toLocaleString(undefined, today ? { timeStyle: 'medium' } : { dateStyle: 'medium', timeStyle: 'medium' });
  } catch {
    try {
      return when.toISOString();
    } catch {
      return String(time);
    }
  }
}
