// The language-server client's controller side in headless Chromium, over a
// fake desktop bridge and a scripted transport (`lspTransport`) that records
// every message and answers the handshake: one client per language, the
// didChange batching, close and reopen, rename over open and closed files,
// the server's end, and diagnostics for a URI the server escaped its own way.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';
import { fakeDesktop } from './docs-fakes.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// In the page: a scripted transport factory; every transport keeps its sent
// messages, answers `initialize` with the given capabilities, and answers
// other requests from `window.__lsp.answers[method]` (a function of params).
function installScriptedServer(capabilities) {
  const app = document.querySelector('#app').editorApp;
  const state = { transports: [], toasts: [], answers: {} };
  window.__lsp = state;
  const show = app.toast.bind(app);
  app.toast = (m, k) => {
    state.toasts.push([String(m), k || 'info']);
    show(m, k);
  };
  // Absolute paths of the in-memory drive.
  const makeFs = app.documents.nativeFs.bind(app.documents);
  app.documents.nativeFs = (drive) => {
    const fs = makeFs(drive);
    fs.absPath = async (path) => '/' + path.join('/');
    return fs;
  };
  app.lsp.lspTransport = () => {
    const t = {
      sent: [],
      stopped: 0,
      cb: null,
      async start(cmd, cwd) {
        t.cmd = cmd;
        t.cwd = cwd;
      },
      write(json) {
        const msg = JSON.parse(json);
        t.sent.push(msg);
        if (msg.id === undefined) return;
        const answer = msg.method === 'initialize' ? () => ({ capabilities }) : state.answers[msg.method];
        if (answer) setTimeout(() => t.cb(JSON.stringify({ jsonrpc: '2.0', id: msg.id, result: answer(msg.params) })), 0);
      },
      stop() {
        t.stopped += 1;
      },
      onMessage(cb) {
        t.cb = cb;
      },
      notices: (method) => t.sent.filter((m) => m.method === method),
    };
    state.transports.push(t);
    return t;
  };
}

async function page(files, capabilities = { textDocumentSync: 2, renameProvider: true }) {
  const p = await site.boot({ init: fakeDesktop });
  await p.evaluate((entries) => {
    for (const [path, text] of Object.entries(entries)) window.__fake.put(path, text);
  }, files);
  await p.evaluate(installScriptedServer, capabilities);
  return p;
}

const run = (p, body, arg) =>
  p.evaluate(
    `(async () => { const app = document.querySelector('#app').editorApp; const L = window.__lsp; const arg = ${JSON.stringify(arg ?? null)}; ${body} })()`,
  );

const open = (p, path) =>
  run(p, `const parts = arg.split('/'); await app.opening.openNativeFile(app.documents.nativeFs('C'), parts.slice(0, -1), parts[parts.length - 1]);`, path);

const waitFor = (p, body, arg) =>
  p.waitForFunction(
    `(() => { const app = document.querySelector('#app').editorApp; const L = window.__lsp; const arg = ${JSON.stringify(arg ?? null)}; ${body} })()`,
  );

test('three Python files share one client; three quick edits are one didChange, version 2', async () => {
  const p = await page({ 'w/a.py': 'a = 1\n', 'w/b.py': 'b = 2\n', 'w/c.py': 'c = 3\n', 'w/n.txt': 'text' });
  for (const f of ['w/a.py', 'w/b.py', 'w/c.py', 'w/n.txt']) await open(p, f);
  assert.equal(await run(p, `return L.transports.length`), 0);
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return L.transports.length === 1 && L.transports[0].notices('textDocument/didOpen').length === 3`);
  assert.deepEqual(
    await run(p, `const t = L.transports[0]; return [t.cmd, t.cwd, t.notices('textDocument/didOpen').map((m) => m.params.textDocument.uri).sort()]`),
    [['pylsp'], '/w', ['file:///w/a.py', 'file:///w/b.py', 'file:///w/c.py']],
  );
  await run(
    p,
    `const ed = app.docs.find((d) => d.name === 'a.py').editor;
    ed.edit(0, 0, 'x'); ed.edit(1, 1, 'y'); ed.edit(2, 2, 'z');`,
  );
  await new Promise((r) => setTimeout(r, 600));
  const changes = await run(p, `return L.transports[0].notices('textDocument/didChange').map((m) => m.params)`);
  assert.equal(changes.length, 1);
  assert.deepEqual(changes[0].textDocument, { uri: 'file:///w/a.py', version: 2 });
  assert.equal(changes[0].contentChanges.length, 3);
  assert.equal(await run(p, `return L.transports.length`), 1);
});

test('the whole text goes out when the server does not take incremental changes', async () => {
  const p = await page({ 'w/a.py': 'a = 1\n' }, { textDocumentSync: { change: 1 } });
  await open(p, 'w/a.py');
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return L.transports[0]?.notices('textDocument/didOpen').length === 1`);
  await run(p, `app.active.editor.edit(0, 0, '# ');`);
  await waitFor(p, `return L.transports[0].notices('textDocument/didChange').length === 1`);
  assert.deepEqual(await run(p, `return L.transports[0].notices('textDocument/didChange')[0].params.contentChanges`), [{ text: '# a = 1\n' }]);
});

test('closing sends didClose, reopening one didOpen; save as reopens under the new URI', async () => {
  const p = await page({ 'w/a.py': 'a = 1\n' });
  await open(p, 'w/a.py');
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return L.transports[0]?.notices('textDocument/didOpen').length === 1`);
  await run(p, `await app.closing.closeDoc(app.active);`);
  assert.equal(await run(p, `return L.transports[0].notices('textDocument/didClose').length`), 1);
  await open(p, 'w/a.py');
  await waitFor(p, `return L.transports[0].notices('textDocument/didOpen').length === 2`);
  await new Promise((r) => setTimeout(r, 300));
  assert.equal(await run(p, `return L.transports[0].notices('textDocument/didOpen').length`), 2);
  await run(p, `await app.saving.applySaveAsTarget(app.active, app.documents.nativeFs('C'), ['w'], 'moved.py');`);
  await waitFor(p, `return L.transports[0].notices('textDocument/didOpen').length === 3`);
  assert.deepEqual(
    await run(
      p,
      `const t = L.transports[0]; return [t.notices('textDocument/didClose').map((m) => m.params.textDocument.uri), t.notices('textDocument/didOpen').at(-1).params.textDocument.uri]`,
    ),
    [['file:///w/a.py', 'file:///w/a.py'], 'file:///w/moved.py'],
  );
});

test('rename edits two open files and a closed one, saves nothing, and counts them', async () => {
  const p = await page({ 'w/a.py': 'def f():\n    pass\nf()\n', 'w/b.py': 'from a import f\n', 'w/c.py': 'f()\nf()\n' });
  await open(p, 'w/a.py');
  await open(p, 'w/b.py');
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return L.transports[0]?.notices('textDocument/didOpen').length === 2`);
  await run(
    p,
    `const at = (l, c, l2, c2) => ({ range: { start: { line: l, character: c }, end: { line: l2, character: c2 } }, newText: 'g' });
    L.answers['textDocument/rename'] = () => ({
      changes: { 'file:///w/a.py': [at(0, 4, 0, 5), at(2, 0, 2, 1)], 'file:///w/c.py': [at(0, 0, 0, 1), at(1, 0, 1, 1)] },
      documentChanges: [{ textDocument: { uri: 'file:///w/b.py', version: 1 }, edits: [at(0, 14, 0, 15)] }],
    });
    app.workbench.activate(app.docs.find((d) => d.name === 'a.py')); app.active.editor.setSelection(5);`,
  );
  await run(p, `window.renaming = app.lsp.lspRename();`);
  await p.waitForSelector('.dialog input');
  assert.equal(await p.inputValue('.dialog input'), 'f');
  await p.fill('.dialog input', 'g');
  await p.click('.dialog .dlg-btns button.primary');
  await run(p, `await window.renaming;`);
  const out = await run(
    p,
    `return {
      texts: Object.fromEntries(app.docs.filter((d) => d.name.endsWith('.py')).map((d) => [d.name, [d.editor.getValue(), d.dirty]])),
      active: app.active.name, toast: L.toasts.at(-1), writes: window.__fake.calls.filter((c) => c.cmd === 'fs_write').length,
      asked: L.transports[0].sent.find((m) => m.method === 'textDocument/rename').params };`,
  );
  assert.deepEqual(out.texts, {
    'a.py': ['def g():\n    pass\ng()\n', true],
    'b.py': ['from a import g\n', true],
    'c.py': ['g()\ng()\n', true],
  });
  assert.equal(out.active, 'a.py');
  assert.deepEqual(out.toast, ['5 changes in 3 file(s): review and save.', 'info']);
  assert.equal(out.writes, 0);
  assert.deepEqual(out.asked, { textDocument: { uri: 'file:///w/a.py' }, position: { line: 0, character: 5 }, newName: 'g' });
});

test('a server that ends rejects what is pending and is reported once; turning off reports nothing', async () => {
  const p = await page({ 'w/a.py': 'a = 1\n' });
  await open(p, 'w/a.py');
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return !!app.lsp.lspClients.get('python')`);
  const got = await run(
    p,
    `const c = app.lsp.lspClients.get('python'); const pending = c.request('x', {});
    const t = L.transports[0]; t.cb('{"jsonrpc":"2.0","method":"$/exit"}'); t.cb('{"jsonrpc":"2.0","method":"$/exit"}');
    const why = await pending.catch((e) => e.message);
    return [why, L.toasts.filter(([m]) => m.includes('exited')), app.lsp.lspClients.size, app.lsp.lspDocState.size];`,
  );
  assert.deepEqual(got, ['The language server was stopped.', [['The language server for Python exited.', 'info']], 0, 0]);
  // A new one starts on the next need; turning off stops it without a word of its end.
  await run(p, `app.lsp.syncLspSource(app.active);`);
  await waitFor(p, `return !!app.lsp.lspClients.get('python')`);
  await run(p, `app.lsp.toggleLsp(); L.transports[1].cb('{"jsonrpc":"2.0","method":"$/exit"}');`);
  assert.deepEqual(await run(p, `return [L.toasts.filter(([m]) => m.includes('exited')).length, L.toasts.at(-1), L.transports[1].stopped]`), [
    1,
    ['Language server off', 'info'],
    1,
  ]);
});

test('diagnostics published under another escape of the URI reach the document', async () => {
  const p = await page({ 'p (1)/a.py': 'value = missing\n' });
  await open(p, 'p (1)/a.py');
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return L.transports[0]?.notices('textDocument/didOpen').length === 1`);
  assert.equal(await run(p, `return L.transports[0].notices('textDocument/didOpen')[0].params.textDocument.uri`), 'file:///p%20%281%29/a.py');
  await run(
    p,
    `L.transports[0].cb(JSON.stringify({ jsonrpc: '2.0', method: 'textDocument/publishDiagnostics', params: {
      uri: 'file:///p%20(1)/a.py',
      diagnostics: [{ range: { start: { line: 0, character: 8 }, end: { line: 0, character: 15 } }, severity: 1, message: '<b>undefined</b>' }] } }));`,
  );
  await p.waitForSelector('.cm-lintRange-error');
  assert.equal(await p.textContent('.cm-lintRange-error'), 'missing');
});

test('the commands say why they cannot run: off, no server, no capability, nothing found', async () => {
  const p = await page({ 'w/a.py': 'a = 1\n', 'w/n.txt': 'text' }, { textDocumentSync: 2, definitionProvider: true, renameProvider: false });
  await open(p, 'w/a.py');
  const said = async (body) => {
    const before = await run(p, `return L.toasts.length`);
    await run(p, body);
    return run(p, `return L.toasts.slice(arg)`, before);
  };
  assert.deepEqual(await said(`await app.commands.exec('lsp.definition');`), [['Turn the language server on first (Config > Settings).', 'error']]);
  await run(p, `app.lsp.toggleLsp();`);
  // The first command waits for the start under way.
  await run(p, `L.answers['textDocument/definition'] = () => [];`);
  assert.deepEqual(await said(`await app.commands.exec('lsp.definition');`), [['No definition found.', 'info']]);
  assert.deepEqual(await said(`await app.commands.exec('lsp.rename');`), [['The language server for Python cannot do this.', 'error']]);
  assert.equal(await run(p, `return L.transports[0].notices('initialize').length`), 1);
  await open(p, 'w/n.txt');
  assert.deepEqual(await said(`await app.commands.exec('lsp.definition');`), [['No language server for Plain text.', 'error']]);
  assert.equal(await run(p, `return L.transports.length`), 1);
});

test("a definition in the same file moves the caret; formatting applies the server's edits", async () => {
  const p = await page({ 'w/a.py': 'def f():  \n    pass\nf()\n' }, { textDocumentSync: 2, definitionProvider: true, documentFormattingProvider: true });
  await open(p, 'w/a.py');
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return !!app.lsp.lspClients.get('python')`);
  await run(
    p,
    `L.answers['textDocument/definition'] = () => ({ uri: 'file:///w/a.py', range: { start: { line: 0, character: 4 }, end: { line: 0, character: 5 } } });
    L.answers['textDocument/formatting'] = (params) => { L.formatOptions = params.options;
      return [{ range: { start: { line: 0, character: 8 }, end: { line: 0, character: 10 } }, newText: '' }]; };
    app.active.editor.setSelection(22);`,
  );
  await run(p, `await app.commands.exec('lsp.definition');`);
  assert.deepEqual(await run(p, `const s = app.active.editor.status(); return [s.line, s.col]`), [1, 5]);
  assert.equal(await run(p, `return app.lsp.lspFormat()`), true);
  assert.deepEqual(await run(p, `return [app.active.editor.getValue(), app.active.dirty, L.formatOptions]`), [
    'def f():\n    pass\nf()\n',
    true,
    { tabSize: await run(p, `return app['view-options'].tabWidth`), insertSpaces: await run(p, `return app['view-options'].insertSpaces`) },
  ]);
  await run(p, `L.answers['textDocument/formatting'] = () => null;`);
  assert.equal(await run(p, `return app.lsp.lspFormat()`), false);
});

test('TypeScript and JavaScript run as two clients of one program', async () => {
  const p = await page({ 'w/a.ts': 'let a = 1;\n', 'w/b.js': 'let b = 2;\n', 'w/c.ts': 'let c = 3;\n' });
  for (const f of ['w/a.ts', 'w/b.js', 'w/c.ts']) await open(p, f);
  await run(p, `app.lsp.toggleLsp();`);
  await waitFor(p, `return app.lsp.lspClients.size === 2 && app.lsp.lspDocState.size === 3`);
  const opened = await run(
    p,
    `return L.transports.map((t) => [t.cmd, t.notices('textDocument/didOpen').map((m) => [m.params.textDocument.uri, m.params.textDocument.languageId])])`,
  );
  opened.sort((x, y) => x[1].length - y[1].length);
  assert.deepEqual(opened, [
    [['typescript-language-server', '--stdio'], [['file:///w/b.js', 'typescript']]],
    [
      ['typescript-language-server', '--stdio'],
      [
        ['file:///w/a.ts', 'typescript'],
        ['file:///w/c.ts', 'typescript'],
      ],
    ],
  ]);
});

test('a document whose language changes closes at the old client before it opens at the new one', async () => {
  const p = await page({ 'w/a.txt': 'x = 1\n' });
  await open(p, 'w/a.txt');
  await run(p, `app.lsp.toggleLsp(); app.active.language = 'python'; app.editor.applyDocLanguage(app.active);`);
  await waitFor(p, `return L.transports[0]?.notices('textDocument/didOpen').length === 1`);
  await run(p, `app.active.language = 'ruby'; app.editor.applyDocLanguage(app.active);`);
  await waitFor(p, `return L.transports[1]?.notices('textDocument/didOpen').length === 1`);
  assert.deepEqual(
    await run(
      p,
      `return [L.transports[0].notices('textDocument/didClose').length, L.transports[1].cmd, L.transports[1].notices('textDocument/didOpen')[0].params.textDocument.languageId]`,
    ),
    [1, ['solargraph', 'stdio'], 'ruby'],
  );
  await run(p, `app.active.language = 'plaintext'; app.editor.applyDocLanguage(app.active);`);
  assert.deepEqual(await run(p, `return [L.transports[1].notices('textDocument/didClose').length, app.lsp.lspDocState.size]`), [1, 0]);
});
