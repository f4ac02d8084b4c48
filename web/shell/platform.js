// The platform named by a browser's platform or user-agent text, for when
// the back end has not told us.
export function platformFromText(text) {
  const t = String(text || '').toLowerCase();
  if (t.includes('win')) return 'windows';
  if (t.includes('mac')) return 'macos';
  return 'linux';
}
