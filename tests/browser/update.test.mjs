// The update check in the page with a stand-in bridge: one call per run, the
// popup shown once with its notes as text, its link never navigating, and the
// wait while another dialog is open (on the page clock).
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

function bridge(answer) {
  return (info) => {
    const calls = [];
    window.__calls = calls;
    window.__TORVANE__ = Object.freeze({
      invoke(cmd, args) {
        calls.push([cmd, args]);
        if (cmd === 'fs_info') return Promise.resolve({ platform: 'linux', portable: false, drives: [], home: '/home/u' });
        if (cmd === 'app_check_update') return Promise.resolve(info);
        if (cmd === 'sys_open_url') return Promise.resolve(null);
        return Promise.reject('Command ' + cmd + ' not found');
      },
      channel: () => 1,
      dropChannel() {},
      listen: () => Promise.resolve(() => {}),
    });
  };
}

const notes = Array.from({ length: 20 }, (_, i) => (i === 0 ? '<b>bold</b> & more' : `note ${i}`)).join('\n');
const NEWER = { current: '1.17.1', latest: '1.18.0', newer: true, url: 'https://torvane.app/dl', notes };

describe('update check', () => {
  test('a newer version shows once: notes as text, twelve lines, the link opens through the desktop opener', async () => {
    const page = await site.newPage();
    await page.addInitScript(bridge(), NEWER);
    await page.goto(site.url + '/index.html');
    await page.waitForSelector('.upd-dlg');
    const seen = await page.evaluate(() => ({
      title: document.querySelector('.upd-title').textContent,
      items: [...document.querySelectorAll('.upd-notes li')].map((li) => li.textContent),
      bold: document.querySelectorAll('.upd-notes b').length,
      link: document.querySelector('.upd-url').textContent,
    }));
    assert.equal(seen.title, 'Torvane 1.18.0 is available');
    assert.equal(seen.items.length, 12);
    assert.equal(seen.items[0], '<b>bold</b> & more');
    assert.equal(seen.bold, 0);
    assert.equal(seen.link, 'https://torvane.app/dl');
    const before = page.url();
    await page.click('.upd-url');
    await page.click('.upd-url', { button: 'middle' });
    assert.equal(page.url(), before);
    await page.click('.upd-dlg .btn.primary');
    await page.waitForSelector('.upd-dlg', { state: 'detached' });
    const calls = await page.evaluate(() => window.__calls.map(([c, a]) => [c, a && a.url]));
    assert.equal(calls.filter(([c]) => c === 'app_check_update').length, 1);
    assert.deepEqual(
      calls.filter(([c]) => c === 'sys_open_url'),
      [
        ['sys_open_url', 'https://torvane.app/dl'],
        ['sys_open_url', 'https://torvane.app/dl'],
        ['sys_open_url', 'https://torvane.app/dl'],
      ],
    );
    await page.context().close();
  });

  test('no popup when the version is not newer, and none in a plain page', async () => {
    const page = await site.newPage();
    await page.addInitScript(bridge(), { ...NEWER, newer: false });
    await page.goto(site.url + '/index.html');
    await page.waitForFunction(() => window.__calls.some(([c]) => c === 'app_check_update'));
    await page.waitForTimeout(300);
    assert.equal(await page.$('.upd-dlg'), null);
    const plain = await site.boot();
    await plain.waitForTimeout(300);
    assert.equal(await plain.$('.upd-dlg'), null);
    await page.context().close();
    await plain.context().close();
  });

  test('an open dialog makes it wait 15 s a try; after 20 tries it shows anyway', async () => {
    const page = await site.newPage();
    await page.clock.install();
    await page.addInitScript(bridge(), NEWER);
    // A dialog that is open before the check answers and never closes.
    await page.addInitScript(() => {
      const blocker = document.createElement('div');
      blocker.className = 'overlay';
      // "interactive" comes before the page's module scripts run.
      document.addEventListener('readystatechange', () => {
        if (document.readyState === 'interactive') document.body.append(blocker);
      });
    });
    await page.goto(site.url + '/index.html');
    await page.waitForFunction(() => window.__calls.some(([c]) => c === 'app_check_update'));
    await page.clock.runFor(14 * 15000);
    assert.equal(await page.$('.upd-dlg'), null);
    await page.clock.runFor(7 * 15000);
    await page.waitForSelector('.upd-dlg');
    const asked = await page.evaluate(() => window.__calls.filter(([c]) => c === 'app_check_update').length);
    assert.equal(asked, 1);
    await page.context().close();
  });
});
