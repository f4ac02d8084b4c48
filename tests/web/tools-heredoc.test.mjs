// User tools whose command line holds here-documents: each value goes
// through a real /bin/sh in an empty folder, which must print exactly the
// value and create nothing; where no writing can keep the value whole (it
// would end the here-document early, or "<<-" would take its tab) the line
// is refused with a sentence instead of run.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { ToolLineError, toolCommandLine } from '../../web/tools/tools.js';

const ctx = (fileName) => ({ fullPath: `/w/${fileName}`, dir: '/w', fileName, line: 1, col: 1, selection: '', word: '', home: '/w' });

// Hostile and awkward file names: command substitutions, backticks, quotes,
// backslashes, line breaks, lines that read as the delimiter, tabs.
const values = [
  'plain.txt',
  'a b.txt',
  '$(touch INJECTED).txt',
  '`touch INJECTED2`.txt',
  '${IFS}$(touch${IFS}INJECTED3)',
  'it\'s "quoted"',
  'back\\slash\\',
  '$HOME ${HOME} $((1+1))',
  '#not a comment',
  'two\nlines',
  '',
  'EOF',
  'a\nEOF\ntouch INJECTED4',
  'a\n\tEOF\ntouch INJECTED5',
  '\\\nEOF\n$(touch INJECTED6)',
  'x\\\n$(touch INJECTED7)',
  '\tlead tab',
  'in\n\tdented',
  'A\nB',
];

// What must happen to a value: the exact output, or a refusal. `places`
// tells where the value lands, one { delim, strip, atStart, atEnd } each:
// the delimiter of its body, "<<-", and whether it begins or ends a line.
function expected(value, places, out) {
  for (const { delim, strip, atStart, atEnd } of places) {
    const lines = value.split('\n');
    const seen = lines.map((l) => (strip ? l.replace(/^\t+/, '') : l));
    const whole = (k) => (k > 0 || atStart) && (k < lines.length - 1 || atEnd);
    if (seen.some((l, k) => l === delim && whole(k))) return 'refused';
    if (strip && (value.includes('\n\t') || (atStart && value.startsWith('\t')))) return 'refused';
  }
  return out(value);
}

const noTrailingBreaks = (v) => v.replace(/\n+$/, '');
// One place in the body of "EOF": inside a line, or the whole line.
const EOFAt = (alone, strip = false) => [{ delim: 'EOF', strip, atStart: alone, atEnd: alone }];

const cases = [
  // [template, where the value lands, expected output of a kept value]
  ['cat <<EOF\n[$(FILE_NAME)]\nEOF', EOFAt(false), (v) => `[${v}]\n`],
  ['cat <<EOF\n$(FILE_NAME)\nEOF', EOFAt(true), (v) => `${v}\n`],
  ['cat <<EOF | cat\nname: "$(FILE_NAME)" and \'$(FILE_NAME)\'\nEOF', [...EOFAt(false), ...EOFAt(false)], (v) => `name: "${v}" and '${v}'\n`],
  ["cat <<'EOF'\n[$(FILE_NAME)]\nEOF", EOFAt(false), (v) => `[${v}]\n`],
  ['cat <<"EOF"\n$(FILE_NAME)\nEOF', EOFAt(true), (v) => `${v}\n`],
  ['cat <<\\EOF\n[$(FILE_NAME)]\nEOF', EOFAt(false), (v) => `[${v}]\n`],
  ['cat <<E"O"F\n[$(FILE_NAME)]\nEOF', EOFAt(false), (v) => `[${v}]\n`],
  ['cat <<-EOF\n\t[$(FILE_NAME)]\n\tEOF', EOFAt(false, true), (v) => `[${v}]\n`],
  ['cat <<-EOF\n\t$(FILE_NAME)\n\tEOF', EOFAt(true, true), (v) => `${v}\n`],
  ["cat <<-'EOF'\n\t\t[$(FILE_NAME)]\nEOF", EOFAt(false, true), (v) => `[${v}]\n`],
  // Expansions inside the body: each takes its own quoting.
  ['cat <<EOF\n[$(printf %s "$(FILE_NAME)")]\nEOF', EOFAt(false), (v) => `[${noTrailingBreaks(v)}]\n`],
  ['cat <<EOF\n[`printf %s "$(FILE_NAME)"`]\nEOF', EOFAt(false), (v) => `[${noTrailingBreaks(v)}]\n`],
  ['cat <<EOF\n[${U:-$(FILE_NAME)}]\nEOF', EOFAt(false), (v) => `[${v}]\n`],
  // Two bodies after one line, and a body inside a command substitution.
  ['cat <<A; cat <<B\n[$(FILE_NAME)]\nA\n{$(FILE_NAME)}\nB', [{ delim: 'A' }, { delim: 'B' }], (v) => `[${v}]\n{${v}}\n`],
  ['printf "<%s>" "$(cat <<EOF\n$(FILE_NAME)\nEOF\n)"', EOFAt(true), (v) => `<${noTrailingBreaks(v)}>`],
  // A line the template continues with a backslash is no delimiter; "<<"
  // inside quotes or a comment begins no here-document.
  ['cat <<EOF\nfoo\\\nEOF\n[$(FILE_NAME)]\nEOF', EOFAt(false), (v) => `fooEOF\n[${v}]\n`],
  ["printf '<<X ' # <<Y\ncat <<EOF\n[$(FILE_NAME)]\nEOF", EOFAt(false), (v) => `<<X [${v}]\n`],
  // The value on the line of the operator is a word of the command.
  ["printf '[%s]' $(FILE_NAME) <<EOF\nignored\nEOF", [], (v) => `[${v}]`],
];

describe('here-documents in a tool line', () => {
  const dir = mkdtempSync(path.join(tmpdir(), 'tools-heredoc-'));
  after(() => rmSync(dir, { recursive: true, force: true }));
  const run = (line) =>
    execFileSync('/bin/sh', ['-c', line], {
      cwd: dir,
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
      env: { PATH: process.env.PATH, HOME: '/nowhere', U: '' },
    });

  for (const [template, places, out] of cases) {
    test(JSON.stringify(template), () => {
      for (const value of values) {
        const want = expected(value, places, out);
        const label = `${JSON.stringify(value)} in ${JSON.stringify(template)}`;
        let line;
        try {
          line = toolCommandLine({ command: template }, ctx(value), 'linux');
        } catch (err) {
          assert.ok(err instanceof ToolLineError, `${label}: ${err}`);
          assert.equal(want, 'refused', `${label} was refused: ${err.message}`);
          assert.match(
            err.message,
            /^The value of \$\(FILE_NAME\) (would end the here-document it stands in|starts a line with a tab, which "<<-" takes away); the command was not run\.$/,
          );
          continue;
        }
        assert.notEqual(want, 'refused', `${label} should be refused, got ${JSON.stringify(line)}`);
        assert.equal(run(line), want, `${label} as ${JSON.stringify(line)}`);
        assert.deepEqual(readdirSync(dir), [], `${label} ran a command`);
      }
    });
  }

  test('a variable in the word that ends a here-document refuses the line, whatever its value', () => {
    for (const value of ['plain', '', 'EOF']) {
      assert.throws(
        () => toolCommandLine({ command: 'cat <<$(FILE_NAME)\nx\nplain' }, ctx(value), 'linux'),
        (err) => err instanceof ToolLineError && err.message === '$(FILE_NAME) cannot stand in the word that ends a here-document; the command was not run.',
      );
    }
  });
});
