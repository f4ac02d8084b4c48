// Format, the Markdown preview and the table view in headless Chromium: a
// seeded fuzz of dangerous Markdown through the page's own parser, no request
// leaving the page while previewing, "#" links, task clicks, Format's progress
// and cancel, and the table dialog's sort, filter and row limits.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite, run } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// A booted page with one document of that language and text, active.
async function pageWithDoc(text, language, name = 'doc') {
  const page = await site.boot();
  await run(
    page,
    `app.panes.newDoc(arg.name); const doc = app.active; doc.language = arg.language; app.editor.applyDocLanguage(doc); doc.editor.setValue(arg.text);`,
    { text, language, name },
  );
  return page;
}

describe('Markdown in the page', () => {
  test('a seeded fuzz of 10,000 dangerous documents gives only allowed elements and addresses', async () => {
    const page = await site.boot();
    const bad = await page.evaluate(async () => {
      const { renderMarkdown } = await import('/src/preview/markdown.js');
      const PIECES = [
        '<script>alert(1)</script>',
        '<img src=x onerror=alert(1)>',
        '[a](javascript:alert(1))',
        '[b](JAVA\tSCRIPT:x)',
        '![c](data:text/html,x)',
        '[d](//evil/x)',
        '[e](\\\\\\\\evil\\\\x)',
        '<https://ok.example/"a>',
        'http://x/"onmouseover="y',
        '[f](b.md "t\\" onclick=\\"x")',
        '\uE000',
        '\uE0001\uE001',
        '`',
        '**',
        '_',
        '[',
        ']',
        '(',
        ')',
        '!',
        '<',
        '>',
        '"',
        "'",
        '\n',
        '\n\n',
        '> ',
        '- ',
        '1. ',
        '- [ ] ',
        '# ',
        '```\n',
        '    ',
        '|a|b|\n|-|-|\n',
        '<svg onload=x>',
        '&lt;',
        '&#x3C;',
        '[g](vbscript:x)',
        '![h](https://img.example/a.png)',
        '[i](mailto:a@b)',
        '[j](other.md)',
        'javascript:x',
        '<a href=x>',
      ];
      let seed = 12345;
      const rnd = (n) => {
        seed = (seed * 1103515245 + 12345) & 0x7fffffff;
        return seed % n;
      };
      const ALLOWED = new Set([
        'h1',
        'h2',
        'h3',
        'h4',
        'h5',
        'h6',
        'p',
        'blockquote',
        'ul',
        'ol',
        'li',
        'pre',
        'code',
        'span',
        'hr',
        'br',
        'a',
        'img',
        'strong',
        'em',
        'del',
        'table',
        'thead',
        'tbody',
        'tr',
        'th',
        'td',
        'div',
        'input',
      ]);
      const ATTRS = new Set(['data-line', 'class', 'id', 'href', 'title', 'data-src', 'alt', 'loading', 'type', 'checked', 'data-task', 'start', 'style']);
      const okAddress = (a) => /^(https?:|mailto:)/i.test(a) || (!/^[a-z][a-z0-9+.-]*:/i.test(a) && !/^[\\/]{2}/.test(a) && !/^\/\\/.test(a));
      const problems = [];
      const parser = new DOMParser();
      for (let k = 0; k < 10000 && problems.length < 5; k++) {
        let text = '';
        const n = 1 + rnd(12);
        for (let i = 0; i < n; i++) text += PIECES[rnd(PIECES.length)];
        const doc = parser.parseFromString(renderMarkdown(text), 'text/html');
        for (const el of doc.body.querySelectorAll('*')) {
          const tag = el.localName;
          if (!ALLOWED.has(tag)) problems.push([text, 'element ' + tag]);
          for (const at of el.attributes) {
            if (!ATTRS.has(at.name)) problems.push([text, `attribute ${at.name} on ${tag}`]);
            if ((at.name === 'href' || at.name === 'data-src') && !okAddress(at.value)) problems.push([text, `${at.name} ${at.value}`]);
            if (at.name === 'id' && !at.value.startsWith('tv-md-')) problems.push([text, 'id ' + at.value]);
          }
          if (tag === 'img' && el.hasAttribute('src')) problems.push([text, 'src']);
        }
      }
      return problems;
    });
    assert.deepEqual(bad, []);
  });

  test('the preview opens beside its document, loads nothing from the web and follows edits', async () => {
    const text = '# Notes\n\n![web](https://img.example/a.png) [site](https://site.example/) <img src="https://x.example/y.png">\n\n- [ ] one\n';
    const page = await pageWithDoc(text, 'markdown', 'notes.md');
    const outside = [];
    page.on('request', (r) => {
      if (!r.url().startsWith(site.url)) outside.push(r.url());
    });
    await run(page, `app.commands.exec('view.mdPreview');`);
    const shown = await run(
      page,
      `await new Promise((r) => setTimeout(r, 300));
       const el = document.querySelector('.pane-1 .md-preview');
       return { tab: document.querySelector('.pane-1 .preview-tab .tab-name')?.textContent, off: el.querySelector('.md-img-off')?.textContent,
                tip: el.querySelector('.md-img-off')?.title, imgs: el.querySelectorAll('img').length, h1: el.querySelector('h1')?.id,
                link: el.querySelector('a')?.getAttribute('href') };`,
    );
    assert.deepEqual(shown, {
      tab: 'Preview: notes.md',
      off: '[web]',
      tip: 'Images from the web are not loaded: https://img.example/a.png',
      imgs: 0,
      h1: 'tv-md-notes',
      link: 'https://site.example/',
    });
    // An edit shows 200 ms later, not at once.
    const timing = await run(
      page,
      `app.active.editor.replaceAll('# Changed\\n');
       const before = document.querySelector('.md-preview h1').textContent;
       await app.idle();
       return [before, document.querySelector('.md-preview h1').textContent];`,
    );
    assert.deepEqual(timing, ['Notes', 'Changed']);
    // A click on a web link asks the opener and never navigates the page.
    const opened = await run(
      page,
      `app.active.editor.replaceAll('[w](https://site.example/x)\\n'); app.preview.renderPreviewNow();
       const urls = []; app.openers.openUrl = async (u) => { urls.push(u); };
       const a = document.querySelector('.md-preview a');
       a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
       a.dispatchEvent(new MouseEvent('auxclick', { bubbles: true, cancelable: true, button: 1 }));
       await new Promise((r) => setTimeout(r, 50));
       return [urls, location.pathname];`,
    );
    assert.deepEqual(opened, [['https://site.example/x'], '/index.html']);
    assert.deepEqual(outside, []);
    // Closing the preview gives the pane back.
    const closed = await run(
      page,
      `app.commands.exec('view.mdPreview'); return [!!app.preview.shown, document.querySelectorAll('.md-preview').length, document.querySelector('.pane-1').hidden];`,
    );
    assert.deepEqual(closed, [false, 0, true]);
  });

  test('"#" links scroll inside the preview; a nested task toggles its own line; a click during a pending render only renders', async () => {
    const lines = [
      '[down](#far-away)',
      '',
      '- top',
      '  - [ ] nested',
      ...Array.from({ length: 80 }, (_, i) => `para ${i}\n`),
      '## Far away',
      ...Array.from({ length: 80 }, (_, i) => `tail ${i}\n`),
    ];
    const page = await pageWithDoc(lines.join('\n'), 'markdown', 'n.md');
    const r = await run(
      page,
      `app.preview.togglePreview();
       const el = app.preview.shown.el;
       el.style.height = '200px';
       // A busy machine draws a long text over several slices.
       await app.idle();
       el.querySelector('a').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
       const target = el.querySelector('#tv-md-far-away');
       const near = Math.abs(target.getBoundingClientRect().top - el.getBoundingClientRect().top) < 4;
       // back to the top, where the editor is
       app.preview.syncPreviewScroll();
       el.querySelector('input.md-task').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
       const line3 = app.active.editor.getValue().split('\\n')[3];
       // an edit schedules a render; a click before it lands only renders
       app.active.editor.edit(0, 0, 'x\\n');
       el.querySelector('input.md-task').dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, button: 0 }));
       const afterPending = app.active.editor.getValue().split('\\n')[4];
       const box = el.querySelector('input.md-task');
       return { near, line3, afterPending, task: box.getAttribute('data-task'), checked: box.checked, pending: !!app.preview.shown.timer };`,
    );
    assert.deepEqual(r, { near: true, line3: '  - [x] nested', afterPending: '  - [x] nested', task: '4', checked: true, pending: false });
  });

  test('after each edit the preview equals a fresh render; untouched blocks keep their elements', async () => {
    const BASE = [
      '# Intro',
      '',
      'first paragraph',
      '',
      '- [ ] a task',
      '  - [ ] nested task',
      '',
      '```js',
      'let x = 1;',
      '```',
      '',
      'text data-line="5" here',
      '',
      '| a | b |',
      '|-|-|',
      '| 1 | 2 |',
      '',
      '## End',
      '',
    ].join('\n');
    // [what, edit of the text, a block that must keep its element (by text), or null]
    const EDITS = [
      ['a word typed in the first paragraph', (t) => t.replace('first paragraph', 'first typed paragraph'), 'End'],
      ['a line added at the top moves every line number', (t) => `new top\n\n${t}`, 'nested task'],
      ['a block removed', (t) => t.replace('first typed paragraph\n\n', ''), 'End'],
      ['a second heading with the same name renames the later one', (t) => t.replace('## End', '## Intro'), 'nested task'],
      ['text that looks like a line attribute changes', (t) => t.replace('data-line="5"', 'data-line="6"'), 'Intro'],
      ['a paragraph turned into a list item', (t) => t.replace('new top', '- new top'), 'nested task'],
      ['everything replaced', () => 'only this\n', null],
    ];
    const page = await pageWithDoc(BASE, 'markdown', 'e.md');
    const results = await run(
      page,
      `const { renderMarkdown } = await import('/src/preview/markdown.js');
       const { safeFragment } = await import('/src/preview/safe-dom.js');
       const ed = app.active.editor;
       app.preview.togglePreview();
       const el = app.preview.shown.el;
       const drawn = () => [...el.children].filter((c) => !c.classList.contains('md-gap'));
       const fresh = (text) => {
         const d = document.createElement('div');
         d.append(safeFragment(renderMarkdown(text)));
         return d.innerHTML;
       };
       const blockWith = (words) => drawn().find((c) => c.textContent.includes(words));
       const out = [];
       for (const [what, edit, keep] of arg) {
         const before = keep && blockWith(keep);
         ed.replaceAll((0, eval)(edit)(ed.getValue()));
         app.preview.renderPreviewNow();
         await app.idle();
         out.push({ what, same: drawn().map((c) => c.outerHTML).join('') === fresh(ed.getValue()), kept: keep ? !!before && blockWith(keep) === before : null });
       }
       return out;`,
      EDITS.map(([what, edit, keep]) => [what, String(edit), keep]),
    );
    for (const r of results) assert.deepEqual(r, { what: r.what, same: true, kept: r.kept === null ? null : true }, r.what);
  });

  test('a local image stays loaded while other blocks change and is let go when its block goes', async () => {
    const page = await pageWithDoc('# Pic\n\n![a](a.png)\n\nsome text\n', 'markdown', 'pic.md');
    const r = await run(
      page,
      `const doc = app.active;
       doc.path = ['home', 'pic.md'];
       // A 1 by 1 PNG from a stand-in file layer.
       const png = Uint8Array.from(atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=='), (c) => c.charCodeAt(0));
       // The document's own file answers its own text, so the page's disk
       // checks (a timer, the window's focus) find it unchanged; only reads
       // of the picture count.
       const own = new TextEncoder().encode(doc.editor.getValue());
       const isPicture = (path) => path[path.length - 1] === 'a.png';
       let reads = 0;
       doc.vfs = {
         stat: async (path) => ({ size: isPicture(path) ? png.length : own.length, isDir: false }),
         readBytes: async (path) => (isPicture(path) ? (reads++, png) : own),
       };
       // The picture is read and shown in a task of its own: wait for it
       // (or for the deadline, when the checks below tell what went wrong).
       const until = async (ok) => {
         const end = performance.now() + 20000;
         while (!ok() && performance.now() < end) await new Promise((r) => setTimeout(r, 10));
       };
       app.preview.togglePreview();
       await until(() => app.preview.shown?.el.querySelector('img')?.src.startsWith('blob:'));
       const img = app.preview.shown.el.querySelector('img');
       const url = img?.src ?? '';
       doc.editor.replaceAll(doc.editor.getValue().replace('some text', 'some other text'));
       app.preview.renderPreviewNow();
       await app.idle();
       const kept = !!img && app.preview.shown.el.querySelector('img') === img && img.src === url && app.preview.shown.blobs.includes(url);
       const alive = await fetch(url).then(() => true, () => false);
       doc.editor.replaceAll('# Pic\\n');
       app.preview.renderPreviewNow();
       await app.idle();
       await until(() => app.preview.shown.blobs.length === 0);
       const gone = await fetch(url).then(() => false, () => true);
       return { blob: url.startsWith('blob:'), kept, alive, gone, reads, blobs: app.preview.shown.blobs.length };`,
    );
    assert.deepEqual(r, { blob: true, kept: true, alive: true, gone: true, reads: 1, blobs: 0 });
  });

  test('no element of the preview gets a layer of its own (a filter, opacity, transform or will-change on every token slows each frame)', async () => {
    const text = [
      '# T',
      '',
      '```js',
      'const a = "s"; // c',
      'function f(x) { return x + 1; }',
      '```',
      '',
      '| a | b |',
      '|-|-|',
      '| `x` | **y** |',
      '',
      '- [ ] t',
      '',
      '> q',
      '',
    ].join('\n');
    const page = await pageWithDoc(text, 'markdown', 't.md');
    const layered = await run(
      page,
      `app.preview.togglePreview();
       await app.idle();
       const found = [];
       const els = [...app.preview.shown.el.querySelectorAll('*')];
       for (const el of els) {
         const cs = getComputedStyle(el);
         if (cs.filter !== 'none' || cs.opacity !== '1' || cs.transform !== 'none' || cs.willChange !== 'auto') found.push(el.localName + '.' + el.className);
       }
       return { tokens: app.preview.shown.el.querySelectorAll('pre span[class^="tok-"]').length > 3, found: found.slice(0, 5) };`,
    );
    assert.deepEqual(layered, { tokens: true, found: [] });
  });
});

describe('Format in the page', () => {
  test('60,000 characters: the progress dialog shows, cancel keeps the text, Format then Undo restores it exactly', async () => {
    const text = Array.from({ length: 12000 }, (_, i) => ['if (a) {', 'b();', '}'][i % 3]).join('\n') + '\n';
    assert.ok(text.length > 50000);
    const page = await pageWithDoc(text, 'javascript', 'big.js');
    const cancelled = await run(
      page,
      `const sliced = app.nextWork('a slice of the formatter');
       const p = app.formats.formatActive();
       await sliced;
       const dlg = document.querySelector('.dialog');
       const title = dlg?.querySelector('.dlg-title-text')?.textContent;
       dlg.querySelector('.dlg-btns button').click();
       await p;
       return { title, same: app.active.editor.getValue() === arg, toast: document.querySelector('.toast').textContent };`,
      text,
    );
    assert.deepEqual(cancelled, { title: 'Formatting code', same: true, toast: 'Formatting cancelled.' });
    const done = await run(
      page,
      `await app.formats.formatActive();
       const formatted = app.active.editor.getValue();
       const toast = document.querySelector('.toast').textContent;
       app.active.editor.undo();
       return { changed: formatted !== arg, lead: formatted.split('\\n')[1], toast, undone: app.active.editor.getValue() === arg, dialogs: document.querySelectorAll('.dialog').length };`,
      text,
    );
    assert.deepEqual(done, { changed: true, lead: '    b();', toast: 'Code formatted. Press Undo to revert.', undone: true, dialogs: 0 });
  });

  test('an edit while formatting throws the result away', async () => {
    const text = 'if (a) {\nb();\n}\n'.repeat(4000);
    const page = await pageWithDoc(text, 'javascript', 'edit.js');
    const r = await run(
      page,
      `const sliced = app.nextWork('a slice of the formatter');
       const p = app.formats.formatActive();
       await sliced;
       app.active.editor.edit(0, 0, '// x\\n');
       await p;
       return [app.active.editor.getValue().startsWith('// x\\nif (a) {\\nb();'), document.querySelector('.toast').textContent];`,
    );
    assert.deepEqual(r, [true, 'Formatting cancelled.']);
  });

  test('yaml is not formatted; markdown is not minified', async () => {
    const page = await pageWithDoc('a:  1\n', 'yaml');
    const r = await run(
      page,
      `await app.commands.exec('edit.format'); const t1 = document.querySelector('.toast').textContent;
       app.active.language = 'markdown'; app.editor.applyDocLanguage(app.active);
       await app.commands.exec('edit.minify'); return [t1, document.querySelector('.toast').textContent];`,
    );
    assert.deepEqual(r, ['Code format is not available for YAML files.', 'Nothing to minify.']);
  });
});

describe('table view in the page', () => {
  test('sort cycle, 250,000 rows, filter on the page clock, copy of all filtered rows', async () => {
    // 250,000 lines with the header: 200,000 are read (the header and 199,999 rows).
    const rows = ['n,word', ...Array.from({ length: 249999 }, (_, i) => `${(i * 7919) % 250000},w${i % 10}`)];
    const top = rows.slice(1, 200000).reduce((m, l) => Math.max(m, Number(l.split(',')[0])), 0);
    const page = await pageWithDoc(rows.join('\n'), 'csv', 'data.csv');
    const r = await run(
      page,
      `window.__copied = [];
       app['context-menus'].copyText = async (t) => { window.__copied.push(t); };
       window.__table = app.table.tableView();
       for (let i = 0; i < 100 && !document.querySelector('.csv-dlg'); i++) await new Promise((r) => setTimeout(r, 20));
       const dlg = document.querySelector('.csv-dlg');
       const count0 = dlg.querySelector('.csv-count').textContent;
       const shown = dlg.querySelectorAll('.csv-body tbody tr').length;
       const th = () => dlg.querySelectorAll('.csv-th')[0];
       th().click();
       const asc = [...dlg.querySelectorAll('.csv-body tbody tr')].slice(0, 3).map((tr) => tr.children[1].textContent);
       const arrow1 = th().textContent;
       th().click();
       const desc = dlg.querySelector('.csv-body tbody tr').children[1].textContent;
       th().click();
       const back = dlg.querySelector('.csv-body tbody tr').children[1].textContent;
       return { count0, shown, asc, arrow1, desc, back, delimiter: dlg.querySelector('select').value };`,
    );
    assert.deepEqual(r, {
      count0: '199999 rows · 2 columns · 50000 more rows not read · showing the first 2000; Copy takes them all',
      shown: 2000,
      asc: ['0', '1', '2'],
      arrow1: 'n ▲',
      desc: String(top),
      back: '0',
      delimiter: ',',
    });
    // The filter waits 120 ms after the last keystroke, measured on the page's clock.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60000);
    await run(page, `const f = document.querySelector('.csv-dlg input[type=search]'); f.value = 'W3'; f.dispatchEvent(new Event('input'));`);
    const label = () => run(page, `return document.querySelector('.csv-count').textContent;`);
    const early = await label();
    await page.clock.runFor(119);
    const still = await label();
    await page.clock.runFor(2);
    const filtered = await label();
    assert.equal(still, early);
    assert.equal(filtered, '20000 of 199999 rows · 2 columns · 50000 more rows not read · showing the first 2000; Copy takes them all');
    const copied = await run(
      page,
      `[...document.querySelectorAll('.csv-dlg .dlg-btns button')][0].click();
       await window.__table;
       const t = window.__copied[0] || '';
       return [window.__copied.length, t.split('\\n').length, t.split('\\n')[0], t.split('\\n')[1]];`,
    );
    assert.deepEqual(copied, [1, 20001, 'n\tword', '23757\tw3']);
  });

  test('data.TSV opens with the tab delimiter and copies as TSV', async () => {
    const page = await pageWithDoc('a\tb\n1\t"x,y"\n', 'plaintext', 'data.TSV');
    const r = await run(
      page,
      `let copied = null;
       app['context-menus'].copyText = async (t, what) => { copied = [t, what]; };
       const p = app.table.tableView();
       for (let i = 0; i < 50 && !document.querySelector('.csv-dlg'); i++) await new Promise((r) => setTimeout(r, 10));
       const dlg = document.querySelector('.csv-dlg');
       const sel = dlg.querySelector('select').value;
       [...dlg.querySelectorAll('.dlg-btns button')][1].click();
       await p;
       return { sel, copied, title: dlg.querySelector('.dlg-title-text')?.textContent };`,
    );
    assert.deepEqual(r, { sel: '\t', copied: ['a,b\n1,"x,y"', 'the table'], title: 'Table view — data.TSV' });
  });
});
