// The language-server client's protocol rules and its JSON-RPC side against
// a scripted transport that records what the client sends.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  applyTextEdits,
  completionOptions,
  definitionTarget,
  diagnosticsFor,
  fileUriToPath,
  hoverText,
  lspServerFor,
  pathToFileUri,
  sameUri,
  severityName,
  syncKindOf,
  workspaceEdits,
  COMPLETION_KINDS,
  LSP_SERVERS,
} from '../../web/lsp/protocol.js';
import { LspClient, STOPPED } from '../../web/lsp/client.js';

class FakeTransport {
  constructor() {
    this.sent = [];
    this.stops = 0;
    this.started = null;
    this.cb = null;
  }
  async start(cmd, cwd) {
    this.started = { cmd, cwd };
  }
  write(json) {
    this.sent.push(JSON.parse(json));
  }
  stop() {
    this.stops += 1;
  }
  onMessage(cb) {
    this.cb = cb;
  }
  reply(msg) {
    this.cb(typeof msg === 'string' ? msg : JSON.stringify(msg));
  }
  last() {
    return this.sent[this.sent.length - 1];
  }
}

const tick = () => new Promise((r) => setImmediate(r));

async function startedClient(initResult = { capabilities: {} }, events = {}) {
  const t = new FakeTransport();
  const c = new LspClient(t, events);
  const started = c.start(['pylsp'], '/tmp/p', 'file:///tmp/p');
  await tick();
  t.reply({ jsonrpc: '2.0', id: t.sent[0].id, result: initResult });
  await started;
  return { t, c };
}

test('the server table: 18 languages, javascript and typescript share one program', () => {
  assert.deepEqual(Object.keys(LSP_SERVERS), [
    'javascript',
    'typescript',
    'tsx',
    'jsx',
    'json',
    'python',
    'rust',
    'c',
    'cpp',
    'csharp',
    'go',
    'java',
    'ruby',
    'php',
    'html',
    'css',
    'bash',
    'shell',
  ]);
  assert.deepEqual(lspServerFor('javascript').cmd, ['typescript-language-server', '--stdio']);
  assert.equal(lspServerFor('javascript').cmd, lspServerFor('typescript').cmd);
  assert.equal(lspServerFor('tsx').languageId, 'typescriptreact');
  assert.equal(lspServerFor('shell').languageId, 'shellscript');
  for (const id of ['plaintext', 'markdown', 'toString', '__proto__', '']) assert.equal(lspServerFor(id), null, id);
});

test('document paths and file URIs, both ways', () => {
  for (const [path, uri, back] of [
    ['/tmp/c proj/main.c', 'file:///tmp/c%20proj/main.c', '/tmp/c proj/main.c'],
    ['/tmp/ü#?/a~b_c-d.e', 'file:///tmp/%C3%BC%23%3F/a~b_c-d.e', '/tmp/ü#?/a~b_c-d.e'],
    ['/tmp/p (1)/x.py', 'file:///tmp/p%20%281%29/x.py', '/tmp/p (1)/x.py'],
    ['C:/x', 'file:///C%3A/x', 'C:\\x'],
  ]) {
    assert.equal(pathToFileUri(path), uri, path);
    assert.equal(fileUriToPath(uri), back, uri);
  }
  for (const [uri, path] of [
    ['FILE:///tmp/a%20b', '/tmp/a b'],
    ['file:///C:/x', 'C:\\x'],
    ['file://host/s/x', '\\\\host\\s\\x'],
    ['file:///tmp/100%', '/tmp/100%'],
    ['untitled:a.py', null],
    ['https://x/y', null],
  ]) {
    assert.equal(fileUriToPath(uri), path, uri);
  }
});

test('file URIs compare by their decoded path', () => {
  assert.ok(sameUri('file:///tmp/p%20(1)/x.py', 'file:///tmp/p%20%281%29/x.py'));
  assert.ok(sameUri('untitled:a', 'untitled:a'));
  assert.ok(!sameUri('file:///tmp/a', 'file:///tmp/b'));
  assert.ok(!sameUri('untitled:a', 'untitled:b'));
});

test('severity names and completion kinds', () => {
  assert.deepEqual([1, 2, 3, 4, 0, 5, undefined, '1'].map(severityName), ['error', 'warning', 'info', 'hint', 'error', 'error', 'error', 'error']);
  assert.equal(Object.keys(COMPLETION_KINDS).length, 25);
  assert.equal(Object.values(COMPLETION_KINDS).filter((v) => v === null).length, 7);
  assert.equal(COMPLETION_KINDS[3], 'function');
  assert.equal(COMPLETION_KINDS[25], 'typeParameter');
});

test('the synchronisation kind of an initialize answer', () => {
  for (const [sync, kind] of [
    [2, 2],
    [{ change: 2 }, 2],
    [{ change: 1 }, 1],
    [0, 0],
    [{ change: 0 }, 0],
    [undefined, 1],
    [3, 1],
    [null, 1],
  ]) {
    assert.equal(syncKindOf({ capabilities: { textDocumentSync: sync } }), kind, JSON.stringify(sync));
  }
  assert.equal(syncKindOf(null), 1);
});

test('the client starts with initialize and initialized, ids counting from 1', async () => {
  const { t, c } = await startedClient({ capabilities: { textDocumentSync: 2, hoverProvider: true, renameProvider: false } });
  assert.deepEqual(t.started, { cmd: ['pylsp'], cwd: '/tmp/p' });
  assert.equal(t.sent[0].id, 1);
  assert.equal(t.sent[0].method, 'initialize');
  assert.deepEqual(t.sent[0].params.workspaceFolders, [{ uri: 'file:///tmp/p', name: 'p' }]);
  assert.equal(t.sent[0].params.capabilities.textDocument.definition.linkSupport, true);
  assert.deepEqual(t.sent[1], { jsonrpc: '2.0', method: 'initialized', params: {} });
  assert.equal(c.sync, 2);
  assert.equal(c.running, true);
  assert.equal(c.supports('hoverProvider'), true);
  assert.equal(c.supports('renameProvider'), false);
  assert.equal(c.supports('definitionProvider'), false);
  const p = c.request('x', {});
  assert.equal(t.last().id, 2);
  t.reply({ jsonrpc: '2.0', id: 2, result: 'ok' });
  assert.equal(await p, 'ok');
});

test('dispatch answers server requests, resolves and rejects answers, drops junk', async () => {
  const notes = [];
  const { t, c } = await startedClient({ capabilities: {} }, { onNotification: (m, p) => notes.push([m, p]) });
  const before = t.sent.length;
  for (const [msg, result] of [
    [{ id: 7, method: 'workspace/configuration', params: { items: [{}, {}] } }, [null, null]],
    [{ id: 8, method: 'workspace/configuration', params: { items: 'x' } }, []],
    [{ id: 9, method: 'workspace/workspaceFolders' }, null],
    [{ id: 10, method: 'workspace/applyEdit', params: {} }, { applied: false }],
    [{ id: 'a', method: 'window/showMessageRequest' }, null],
  ]) {
    t.reply({ jsonrpc: '2.0', ...msg });
    assert.deepEqual(t.last(), { jsonrpc: '2.0', id: msg.id, result }, msg.method);
  }
  assert.equal(t.sent.length, before + 5);

  const ok = c.request('a', {});
  const bad = c.request('b', {});
  t.reply('{not json');
  t.reply({ jsonrpc: '2.0', id: 999, result: 1 });
  t.reply({ jsonrpc: '2.0', id: t.sent[t.sent.length - 1].id, error: { code: -1, message: 'no such symbol' } });
  t.reply({ jsonrpc: '2.0', id: t.sent[t.sent.length - 2].id, result: { x: 1 } });
  t.reply({ jsonrpc: '2.0', method: 'textDocument/publishDiagnostics', params: { uri: 'u', diagnostics: [] } });
  assert.deepEqual(await ok, { x: 1 });
  await assert.rejects(bad, { message: 'no such symbol' });
  assert.deepEqual(notes, [['textDocument/publishDiagnostics', { uri: 'u', diagnostics: [] }]]);
  assert.equal(c.pending.size, 0);
});

test('the exit notice rejects pending requests and stops the client once', async () => {
  const exits = [];
  const { t, c } = await startedClient({ capabilities: {} }, { onExit: (cl) => exits.push(cl) });
  const pending = [c.request('a', {}), c.request('b', {})];
  t.reply('{"jsonrpc":"2.0","method":"$/exit"}');
  for (const p of pending) await assert.rejects(p, { message: STOPPED });
  assert.equal(c.running, false);
  t.reply('{"jsonrpc":"2.0","method":"$/exit"}');
  c.stop();
  assert.equal(exits.length, 1);
  assert.equal(t.stops, 1);
  await assert.rejects(c.request('late', {}), { message: STOPPED });
});

test('a server that never answers initialize is given up and stopped', async () => {
  const t = new FakeTransport();
  const exits = [];
  const c = new LspClient(t, { onExit: () => exits.push(1) });
  c.initLimitMs = 30;
  await assert.rejects(c.start(['pylsp'], null, null), /did not answer in time/);
  assert.equal(c.running, false);
  assert.equal(t.stops, 1);
  assert.equal(t.sent[0].params.workspaceFolders, null);
  assert.equal(exits.length, 1);
});

test('completions: items become options, prefix rules for insert texts, failures give none', async () => {
  const { t, c } = await startedClient();
  const asked = c.completions('file:///a.py', 3, 4, 'pri');
  assert.deepEqual(t.last().params, { textDocument: { uri: 'file:///a.py' }, position: { line: 3, character: 4 } });
  t.reply({
    jsonrpc: '2.0',
    id: t.last().id,
    result: {
      items: [
        { label: 'print', kind: 3, detail: 'print(*values)', documentation: { kind: 'markdown', value: 'Prints.' }, sortText: 'a' },
        { label: 'printf', kind: 1, insertText: 'printf()' },
        { label: 'x', kind: 6, insertText: 'nt_all' },
        { label: 5 },
      ],
    },
  });
  assert.deepEqual(await asked, [
    { label: 'print', type: 'function', detail: 'print(*values)', info: 'Prints.', sort: 'a' },
    { label: 'printf', apply: 'printf()' },
    { label: 'x', type: 'variable', apply: 'print_all', filter: 'print_all' },
  ]);
  assert.deepEqual(completionOptions([{ label: 'a' }], ''), [{ label: 'a' }]);
  const failed = c.completions('u', 0, 0, '');
  t.reply({ jsonrpc: '2.0', id: t.last().id, error: { message: 'busy' } });
  assert.deepEqual(await failed, []);
});

test('hover text: strings, values, lists, fences removed', () => {
  for (const [contents, text] of [
    ['plain', 'plain'],
    [{ kind: 'markdown', value: '```c\nint add(int a, int b)\n```' }, 'int add(int a, int b)'],
    [['```python\ndef f()\n```', { language: 'python', value: 'doc' }], 'def f()\n\ndoc'],
    ['  ```\n\n```  ', null],
    [undefined, null],
    [{ value: '<b>x</b>' }, '<b>x</b>'],
  ]) {
    assert.equal(hoverText({ contents }), text, JSON.stringify(contents));
  }
  assert.equal(hoverText(null), null);
});

test('definition answers: a location, a list, a link; entries without a start are dropped', () => {
  const range = { start: { line: 4, character: 2 }, end: { line: 4, character: 5 } };
  for (const [result, target] of [
    [
      { uri: 'file:///a', range },
      { uri: 'file:///a', line: 4, character: 2 },
    ],
    [[{ uri: 'file:///a' }, { uri: 'file:///b', range }], { uri: 'file:///b', line: 4, character: 2 }],
    [[{ targetUri: 'file:///c', targetRange: { start: { line: 1, character: 0 } }, targetSelectionRange: range }], { uri: 'file:///c', line: 4, character: 2 }],
    [[{ targetUri: 'file:///c', targetRange: range }], { uri: 'file:///c', line: 4, character: 2 }],
    [[], null],
    [null, null],
  ]) {
    assert.deepEqual(definitionTarget(result), target, JSON.stringify(result));
  }
});

test('workspace edits merge changes and document changes per URI', () => {
  const e = (line) => ({ range: { start: { line, character: 0 }, end: { line, character: 1 } }, newText: 'y' });
  const byUri = workspaceEdits({
    changes: { 'file:///p%20(1)/a.py': [e(0)], 'file:///b.py': [e(1)] },
    documentChanges: [{ textDocument: { uri: 'file:///p%20%281%29/a.py', version: 1 }, edits: [e(2)] }, { kind: 'create' }],
  });
  assert.deepEqual([...byUri.keys()], ['file:///p%20(1)/a.py', 'file:///b.py']);
  assert.equal(byUri.get('file:///p%20(1)/a.py').length, 2);
  assert.equal(workspaceEdits(null).size, 0);
});

test('text edits: clamped positions, applied last to first, surrogates kept whole', () => {
  const at = (l1, c1, l2, c2, newText) => ({ range: { start: { line: l1, character: c1 }, end: { line: l2, character: c2 } }, newText });
  for (const [text, edits, out] of [
    ['abc\ndef', [at(0, 0, 0, 1, 'X'), at(1, 2, 1, 3, 'Y')], 'Xbc\ndeY'],
    ['abc\ndef', [at(1, 0, 1, 0, '1'), at(0, 0, 0, 0, '0')], '0abc\n1def'],
    ['abc\ndef', [at(0, 1, 0, 99, '!')], 'a!\ndef'],
    ['abc', [at(5, 0, 9, 0, '\nend')], 'abc\nend'],
    ['a😀b', [at(0, 2, 0, 2, 'x')], 'ax😀b'],
    ['a😀b', [at(0, 1, 0, 3, '')], 'ab'],
    ['one\r\ntwo', [at(0, 0, 0, 9, '1')], '1\r\ntwo'],
    ['x', [], 'x'],
    ['x', [{ newText: 'lost' }], 'x'],
  ]) {
    assert.equal(applyTextEdits(text, edits), out, JSON.stringify([text, edits]));
  }
});

test('diagnostics become the engine list; entries without a range or message are dropped', () => {
  const offsetOf = (line, ch) => line * 10 + ch;
  assert.deepEqual(
    diagnosticsFor(
      [
        { range: { start: { line: 1, character: 2 }, end: { line: 1, character: 9 } }, severity: 2, message: 'unused', source: 'pyflakes' },
        { range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } }, message: 'x' },
        { message: 'no range' },
        { range: { start: { line: 0, character: 0 }, end: { line: 0, character: 1 } }, message: 3 },
      ],
      offsetOf,
    ),
    [
      { from: 12, to: 19, severity: 'warning', message: 'unused', source: 'pyflakes' },
      { from: 0, to: 0, severity: 'error', message: 'x' },
    ],
  );
});
