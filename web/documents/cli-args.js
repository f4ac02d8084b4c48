// Command-line arguments to files to open: options apply to the next path.

/**
 * "/a" latin1, "/w" UTF-16 LE, "/p" print, "/pt" ignored, "-n12" line,
 * "-c4" column; every other text is a path that takes the pending options.
 * @param {string[]} args
 * @returns {{path: string, encoding?: string, line?: number, col?: number, print?: true}[]}
 */
export function parseCliArgs(args) {
  const entries = [];
  let pending = {};
  for (const raw of Array.isArray(args) ? args : []) {
    const text = String(raw ?? '').trim();
    if (!text) continue;
    const lower = text.toLowerCase();
    if (lower === '/a' || lower === '-a') pending.encoding = 'latin1';
    else if (lower === '/w' || lower === '-w') pending.encoding = 'utf-16le';
    else if (lower === '/p' || lower === '-p') pending.print = true;
    else if (lower === '/pt' || lower === '-pt') continue;
    else if (/^-[nc]\d+$/.test(lower)) {
      const value = Number.parseInt(lower.slice(2), 10);
      if (value > 0) pending[lower[1] === 'n' ? 'line' : 'col'] = value;
    } else {
      const entry = { path: text };
      if (pending.encoding) entry.encoding = pending.encoding;
      if (pending.line) entry.line = pending.line;
      if (pending.col) entry.col = pending.col;
      if (pending.print) entry.print = true;
      entries.push(entry);
      pending = {};
    }
  }
  return entries;
}
