// The texts of the line-diff benchmark (bench/search/diff.mjs).
const distinct = (n, tag) => Array.from({ length: n }, (_, i) => `${tag} ${i} some words to make a line`);

function build() {
  const out = [];
  {
    const a = distinct(1000000, 'l');
    const b = a.slice();
    b[500000] = 'changed';
    out.push(['1,000,000 lines, one changed', a, b]);
  }
  {
    const a = distinct(20000, 'l');
    const b = a.slice();
    for (let i = 0; i < 300; i++) b[i * 66 + 7] = `replaced ${i}`;
    out.push(['20,000 lines, 300 scattered replacements', a, b]);
  }
  out.push(['10,000 against 10,000 different lines', distinct(10000, 'a'), distinct(10000, 'b')]);
  return out;
}

export const cases = build();
