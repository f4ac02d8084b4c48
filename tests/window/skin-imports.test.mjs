// Skins and keys brought in from outside, in the real window: a Notepad++ theme
// and a Notepad++ shortcuts file chosen from disk through the page's file input
// (WebDriver hands the chooser its file), and the skin gallery fetched over
// https from a stand-in product web site.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer as createHttpsServer } from 'node:https';
import { createServer as createTcpServer, connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseStylers, stylersToSkin } from '../../web/skins/npp.js';
import { harness, why, ctl, idle, untilEqual as until } from './page-kit.mjs';

const FIXTURES = join(fileURLToPath(new URL('.', import.meta.url)), '../web/fixtures/npp');
const fixture = (name) => join(FIXTURES, name);

before(() => {
  if (!harness) throw new Error(why);
});

const toast = `return document.querySelector('.toast')?.textContent ?? ''`;
const rgb = (hex) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
};

// Runs a command that asks for a file with the page's file input and gives the
// chooser `path`, the way a person picks a file in the dialog.
async function chooseFileFor(app, command, path) {
  await ctl(app, `document.querySelectorAll('body > input[type=file]').forEach((i) => i.remove()); app.commands.exec(arguments[0]);`, command);
  await until(app, `return document.querySelectorAll('body > input[type=file]').length`, 1, 'the file chooser');
  await app.sendKeys('body > input[type=file]', path);
}

test('a Notepad++ theme from disk recolours the window and its code', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-npp-theme-'));
  const code = join(dir, 'sample.js');
  writeFileSync(code, '// greeting\nfunction greet(name) {\n  const n = 42;\n  return "hi";\n}\n');
  const notNpp = join(dir, 'settings.xml');
  writeFileSync(notNpp, '<?xml version="1.0"?>\n<settings><WidgetStyle name="Default Style" bgColor="FF0000"/></settings>\n');
  const app = await harness.launchApp({ args: [code] });
  try {
    await until(app, `return document.querySelector('#app')?.dataset.boot ?? null`, 'native', 'the start');
    await until(app, `return app.active?.name ?? null`, 'sample.js', 'the file');
    await until(app, `return !!document.querySelector('.cm-content .tok-keyword')`, true, 'the highlighted code');

    await chooseFileFor(app, 'skin.importNpp', fixture('Harbour-Night.xml'));
    assert.equal(
      await until(app, toast, 'Theme "Notepad++ · Harbour-Night" imported from Notepad++.', 'the theme toast'),
      'Theme "Notepad++ · Harbour-Night" imported from Notepad++.',
    );
    const want = stylersToSkin(parseStylers(readFileSync(fixture('Harbour-Night.xml'), 'utf8'), 'Harbour-Night')).vars;
    const seen = await ctl(
      app,
      `
      const css = getComputedStyle(document.documentElement);
      const style = (sel, prop) => { const el = document.querySelector(sel); return el ? getComputedStyle(el)[prop] : null; };
      return {
        skin: document.documentElement.dataset.skin, dark: document.documentElement.dataset.dark,
        bg: css.getPropertyValue('--bg').trim(), panel: css.getPropertyValue('--panel').trim(),
        editorText: style('.cm-content', 'color'),
        keyword: style('.cm-content .tok-keyword', 'color'), comment: style('.cm-content .tok-comment', 'color'),
        string: style('.cm-content .tok-string', 'color'), number: style('.cm-content .tok-number', 'color'),
        label: document.querySelector('.skin-label')?.textContent ?? null,
      };`,
    );
    assert.deepEqual(seen, {
      skin: 'npp-harbour-night',
      dark: '1',
      bg: want.bg,
      panel: want.panel,
      editorText: rgb(want.fg),
      keyword: rgb(want['tok-keyword']),
      comment: rgb(want['tok-comment']),
      string: rgb(want['tok-string']),
      number: rgb(want['tok-number']),
      label: 'Notepad++ · Harbour-Night',
    });
    // The theme's own colours, not a default's: the file says 101820 and DDE4EE.
    assert.deepEqual([want.bg, want.fg], ['#101820', '#DDE4EE']);

    // A file that is not a Notepad++ one is refused and the skin stays.
    await chooseFileFor(app, 'skin.importNpp', notNpp);
    assert.equal(
      await until(app, toast, 'Invalid skin file: Not a Notepad++ stylers.xml file.', 'the refusal'),
      'Invalid skin file: Not a Notepad++ stylers.xml file.',
    );
    assert.equal(await ctl(app, `return document.documentElement.dataset.skin`), 'npp-harbour-night');
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('Notepad++ shortcuts from disk: the imported keys run their commands in the window', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-npp-keys-'));
  const notes = join(dir, 'notes.txt');
  writeFileSync(notes, 'one\ntwo\nthree\n');
  const app = await harness.launchApp({ args: [notes] });
  try {
    await until(app, `return document.querySelector('#app')?.dataset.boot ?? null`, 'native', 'the start');
    await until(app, `return app.active?.name ?? null`, 'notes.txt', 'the file');

    await chooseFileFor(app, 'keymap.importNpp', fixture('shortcuts.xml'));
    assert.equal(
      await until(app, toast, 'Shortcuts imported from Notepad++: 3 commands.', 'the shortcuts toast'),
      'Shortcuts imported from Notepad++: 3 commands.',
    );

    // Ctrl+Alt+Shift+F is now "save": an edit typed into the file reaches the disk.
    await ctl(app, `app.active.editor.gotoLine(1); app.active.editor.focus();`);
    await app.keys('zero ');
    await until(app, `return app.active.dirty`, true, 'the edit');
    await app.chord('\uE009', '\uE00A', '\uE008', 'f');
    await until(app, `return app.active.dirty`, false, 'the save');
    assert.equal(readFileSync(notes, 'utf8'), 'zero one\ntwo\nthree\n');

    // Ctrl+keypad + and Alt+keypad 0 (read as Alt+0, as the key map reads a
    // keypad digit) now delete the line.
    await ctl(app, `app.active.editor.gotoLine(1); app.active.editor.focus();`);
    await app.chord('\uE009', '\uE025');
    assert.equal(await until(app, `return app.active.editor.getValue()`, 'two\nthree\n', 'Ctrl+Num+ deleting a line'), 'two\nthree\n');
    await app.chord('\uE00A', '0');
    assert.equal(await until(app, `return app.active.editor.getValue()`, 'three\n', 'Alt+0 deleting a line'), 'three\n');

    // F12 is now word wrap, each press a toggle.
    const wrapped = `return !!document.querySelector('.cm-content.cm-lineWrapping')`;
    const before = await ctl(app, wrapped);
    await app.chord('\uE03C');
    assert.equal(await until(app, wrapped, !before, 'word wrap toggled'), !before);
    await app.chord('\uE03C');
    assert.equal(await until(app, wrapped, before, 'word wrap toggled back'), before);

    // A file with nothing the program knows changes nothing.
    const empty = join(dir, 'none.xml');
    writeFileSync(empty, '<NotepadPlus><InternalCommands><Shortcut id="1" Ctrl="yes" Key="65"/></InternalCommands></NotepadPlus>\n');
    await chooseFileFor(app, 'keymap.importNpp', empty);
    assert.equal(
      await until(app, toast, 'No shortcuts from Notepad++ could be matched.', 'the no-match toast'),
      'No shortcuts from Notepad++ could be matched.',
    );
    await app.chord('\uE03C');
    assert.equal(await until(app, wrapped, !before, 'F12 still wraps'), !before);
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// The stand-in product web site: an https server with a certificate made here
// for torvane.app, reached through a local proxy that tunnels only
// torvane.app:443 to it. The window trusts that certificate for that host
// alone (WebDriver's certificates option); certificate checks stay on.
function makeCertificate(dir) {
  const key = join(dir, 'key.pem');
  const cert = join(dir, 'cert.pem');
  const made = spawnSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'rsa:2048',
      '-nodes',
      '-keyout',
      key,
      '-out',
      cert,
      '-days',
      '2',
      '-subj',
      '/CN=torvane.app',
      '-addext',
      'subjectAltName=DNS:torvane.app',
    ],
    { stdio: 'ignore' },
  );
  return made.status === 0 ? { key, cert } : null;
}

async function startGallerySite({ key, cert }, answer) {
  const requests = [];
  const site = createHttpsServer({ key: readFileSync(key), cert: readFileSync(cert) }, (req, res) => {
    requests.push(req.url);
    const [status, body] = answer(req.url);
    // The page's origin is the program's own scheme; the site allows any origin to read its skins.
    res.writeHead(status, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
    res.end(body);
  });
  await new Promise((r) => site.listen(0, '127.0.0.1', r));
  const tunnels = [];
  const proxy = createTcpServer((sock) => {
    let head = Buffer.alloc(0);
    sock.on('error', () => {});
    const onData = (chunk) => {
      head = Buffer.concat([head, chunk]);
      const end = head.indexOf('\r\n\r\n');
      if (end < 0) return;
      sock.off('data', onData);
      const line = head.subarray(0, head.indexOf('\r\n')).toString('latin1');
      tunnels.push(line);
      if (line !== 'CONNECT torvane.app:443 HTTP/1.1') {
        sock.end('HTTP/1.1 403 Forbidden\r\n\r\n');
        return;
      }
      const up = connect(site.address().port, '127.0.0.1', () => {
        sock.write('HTTP/1.1 200 Connection established\r\n\r\n');
        if (head.length > end + 4) up.write(head.subarray(end + 4));
        up.pipe(sock);
        sock.pipe(up);
      });
      up.on('error', () => sock.destroy());
      sock.on('close', () => up.destroy());
    };
    sock.on('data', onData);
  });
  await new Promise((r) => proxy.listen(0, '127.0.0.1', r));
  return {
    requests,
    tunnels,
    proxyUrl: `http://127.0.0.1:${proxy.address().port}`,
    close: () => Promise.all([new Promise((r) => site.close(r)), new Promise((r) => proxy.close(r))]),
  };
}

test('the skin gallery over https: lists, previews, keeps a skin without its css, and Cancel re-applies', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-gallery-'));
  const tls = makeCertificate(dir);
  if (!tls) {
    rmSync(dir, { recursive: true, force: true });
    t.skip('openssl could not make a certificate');
    return;
  }
  const coral = { id: 'coral', name: 'Coral', dark: false, vars: { bg: '#FFEEDD', panel: '#FFF6EE', fg: '#332211' }, css: '.editor-host { display: none }' };
  const big = { name: 'Big', vars: Object.fromEntries(Array.from({ length: 401 }, (_, i) => ['v' + i, '#000'])) };
  let indexStatus = 200;
  const index = {
    skins: [
      { name: ' Coral ', url: 'coral.skin.json', author: 'Ann', about: 'Warm and light', dark: false },
      { name: 'Plain', url: 'http://torvane.app/skins/coral.skin.json' },
      { name: 'Local', url: 'file:///etc/hostname' },
      { name: 'Elsewhere', url: 'https://elsewhere.example/skins/coral.skin.json' },
      { name: 'Big', url: '/skins/big.skin.json' },
    ],
  };
  const site = await startGallerySite(tls, (url) => {
    if (url === '/skins/index.json') return indexStatus === 200 ? [200, JSON.stringify(index)] : [indexStatus, 'down'];
    if (url === '/skins/coral.skin.json') return [200, JSON.stringify(coral)];
    if (url === '/skins/big.skin.json') return [200, JSON.stringify(big)];
    return [404, ''];
  });
  const app = await harness.launchApp({
    env: { https_proxy: site.proxyUrl, no_proxy: '127.0.0.1,localhost' },
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { certificates: [{ host: 'torvane.app', certificateFile: tls.cert }] } } },
  });
  const skinNow = `return document.documentElement.dataset.skin`;
  const editorBg = `const el = document.querySelector('.editor-host .ed'); return el ? getComputedStyle(el).backgroundColor : null;`;
  const openGallery = async () => {
    await ctl(app, `app.commands.exec('skin.gallery');`);
    await until(
      app,
      `return [...document.querySelectorAll('.picker-dlg .pick-label')].map((e) => e.textContent)`,
      ['Coral — Ann', 'Elsewhere', 'Big'],
      'the gallery list (https entries only)',
    );
  };
  const button = (label) =>
    ctl(app, `[...document.querySelectorAll('.picker-dlg .dlg-btns .btn')].find((b) => b.textContent === arguments[0]).click();`, label);
  try {
    await until(app, `return document.querySelector('#app')?.dataset.boot ?? null`, 'native', 'the start');
    await until(app, `return !!document.querySelector('.editor-host .ed')`, true, 'the editor');
    const startBg = await ctl(app, editorBg);

    await openGallery();
    assert.deepEqual(await ctl(app, `return [...document.querySelectorAll('.picker-dlg .pick-hint')].map((e) => e.textContent)`), [
      'Warm and light',
      'dark',
      'dark',
    ]);
    // The first entry is highlighted: it loads and the whole window previews it.
    assert.equal(await until(app, skinNow, 'coral', 'the preview of Coral'), 'coral');
    assert.equal(await until(app, editorBg, rgb('#FFF6EE'), 'the editor in Coral'), rgb('#FFF6EE'));
    // Down: a skin on another host may not be fetched by the page; it reads as unreadable.
    await app.keys('\uE015');
    await until(app, `return document.querySelector('.picker-dlg .pick-preview')?.textContent ?? ''`, 'That skin could not be read.', 'Elsewhere unreadable');
    assert.equal(await until(app, skinNow, 'pellory', 'the entry skin back'), 'pellory');
    // Down again: 401 variables is too many.
    await app.keys('\uE015');
    await until(app, `return document.querySelector('.picker-dlg .pick-preview')?.textContent ?? ''`, 'That skin could not be read.', 'Big unreadable');
    // Up twice and keep Coral.
    await app.keys('\uE013\uE013');
    assert.equal(await until(app, skinNow, 'coral', 'Coral again'), 'coral');
    await button('Keep this skin');
    assert.equal(await until(app, toast, 'Skin "Coral" is in your skins.', 'the kept toast'), 'Skin "Coral" is in your skins.');
    const kept = await ctl(
      app,
      `return { skin: document.documentElement.dataset.skin, sheet: document.getElementById('skin-css')?.textContent ?? null,
      label: document.querySelector('.skin-label')?.textContent ?? null, hidden: getComputedStyle(document.querySelector('.editor-host')).display === 'none' }`,
    );
    assert.deepEqual(kept, { skin: 'coral', sheet: '', label: 'Coral', hidden: false });
    assert.equal(await ctl(app, editorBg), rgb('#FFF6EE'));
    assert.deepEqual(
      site.requests.filter((u) => u !== '/skins/index.json').sort(),
      ['/skins/big.skin.json', '/skins/coral.skin.json'],
      'each skin fetched once in one opening; nothing else asked for',
    );
    assert.ok(
      site.tunnels.every((l) => l === 'CONNECT torvane.app:443 HTTP/1.1'),
      site.tunnels.join('; '),
    );

    // Back to the default skin, open again, preview Coral, Cancel: the skin in force comes back.
    await ctl(app, `app.skins.setSkin('pellory');`);
    await openGallery();
    // Coral is kept already, so this copy previews under the gallery's id.
    assert.equal(await until(app, skinNow, 'gallery-coral', 'the preview again'), 'gallery-coral');
    await button('Cancel');
    assert.equal(await until(app, skinNow, 'pellory', 'Cancel re-applies'), 'pellory');
    assert.equal(await until(app, editorBg, startBg, 'the editor back'), startBg);

    // The site down: the gallery says so with the status.
    indexStatus = 503;
    await ctl(app, `app.commands.exec('skin.gallery');`);
    assert.equal(
      await until(app, toast, 'The skin gallery is not reachable: 503 Service Unavailable', 'the unreachable toast'),
      'The skin gallery is not reachable: 503 Service Unavailable',
    );
    await idle(app);
    assert.equal(await ctl(app, `return !!document.querySelector('.picker-dlg')`), false);
  } finally {
    await app.close();
    await site.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

// The import reads a skin file in a worker: in the real program the worker's
// script comes through the program's own scheme under its content policy.
// Counted here: workers made, and the file's text read by the page itself
// (which only the fallback without a worker does).
test('a skin file from disk is read in a worker, its refusals come back, and it is stored and put on', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tv-skin-file-'));
  const vars = { bg: '#102030', fg: '#e0e0e0' };
  for (let i = 0; i < 12_000; i++) vars['many-' + i] = '#' + (i % 4096).toString(16).padStart(3, '0');
  const good = join(dir, 'many.skin.json');
  writeFileSync(good, JSON.stringify({ name: 'Many on disk', dark: true, vars }));
  const bad = join(dir, 'bad.skin.json');
  writeFileSync(bad, JSON.stringify({ name: 'Bad', vars: { bg: 'url(https://example.com/x.png)' } }));
  const app = await harness.launchApp();
  try {
    await until(app, `return document.querySelector('#app')?.dataset.boot ?? null`, 'native', 'the start');
    await ctl(
      app,
      `
      window.__made = 0;
      window.__pageRead = 0;
      const Made = window.Worker;
      window.Worker = class extends Made {
        constructor(...args) {
          super(...args);
          window.__made++;
        }
      };
      const text = Blob.prototype.text;
      Blob.prototype.text = function () {
        window.__pageRead++;
        return text.call(this);
      };`,
    );
    await chooseFileFor(app, 'skin.import', good);
    assert.equal(await until(app, toast, 'Skin "Many on disk" imported.', 'the import toast'), 'Skin "Many on disk" imported.');
    const seen = await ctl(
      app,
      `
      const css = getComputedStyle(document.documentElement);
      // The list of 12,000 variables is long enough to be stored in parts.
      return {
        made: window.__made, pageRead: window.__pageRead,
        skin: document.documentElement.dataset.skin, bg: css.getPropertyValue('--bg').trim(),
        stored: Object.keys(localStorage).some((k) => k.startsWith('torvane.customSkins#')),
      };`,
    );
    assert.deepEqual(seen, { made: 1, pageRead: 0, skin: 'custom-many-on-disk', bg: '#102030', stored: true });
    await chooseFileFor(app, 'skin.import', bad);
    assert.equal(await until(app, toast, 'Invalid skin file: vars.bg', 'the refusal'), 'Invalid skin file: vars.bg');
    assert.deepEqual(await ctl(app, `return { made: window.__made, pageRead: window.__pageRead, skin: document.documentElement.dataset.skin };`), {
      made: 2,
      pageRead: 0,
      skin: 'custom-many-on-disk',
    });
  } finally {
    await app.close();
    rmSync(dir, { recursive: true, force: true });
  }
});
