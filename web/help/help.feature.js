// Help: the list of every menu's commands with their keys (F1), the guide
// (Shift+F1) and the About box.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';
import { errorText } from '../shell/errors.js';
import { nativeInfo } from '../shell/native.js';
import { iconSvg, menuLabel } from '../commands/bars.feature.js';
import { PAGE_VERSION, PRODUCT_SITE, SOCIAL_LINKS } from '../shell/product.js';

const HELP_MENUS = ['Files', 'Edit', 'Search', 'View', 'Language', 'Config', 'Help'];
const LINE_STEP_PX = 40;

/**
 * The arrows, PageUp/PageDown, Home and End scroll the list's box by the page
 * itself: an engine that animates key scrolling between a key's press and its
 * release may not move at all for a quick tap.
 */
function scrollByKeys(list) {
  list.addEventListener('keydown', (e) => {
    if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const box = list.closest('.dlg-body');
    if (!box) return;
    const page = Math.max(LINE_STEP_PX, box.clientHeight - LINE_STEP_PX);
    const most = box.scrollHeight - box.clientHeight;
    const to = {
      ArrowDown: box.scrollTop + LINE_STEP_PX,
      ArrowUp: box.scrollTop - LINE_STEP_PX,
      PageDown: box.scrollTop + page,
      PageUp: box.scrollTop - page,
      Home: 0,
      End: most,
    }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    box.scrollTop = Math.max(0, Math.min(most, to));
  });
}

/** The help list, the guide and the About box. */
class Help {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  /** Opens an address, with an error toast when that fails. */
  async openLink(url) {
    try {
      await this.#ctx.openers.openUrl(url);
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
    }
  }

  showHelp() {
    // The list takes the first focus, so PageDown, the arrows, Home and End scroll it.
    const body = makeElement('div', { cls: 'help', attrs: { tabindex: '0' } });
    scrollByKeys(body);
    body.append(
      makeElement('p', {
        cls: 'muted',
        text: translate('Everything works from the keyboard. Shortcuts can be changed in Config > Edit keyboard shortcuts.'),
      }),
    );
    for (const menu of HELP_MENUS) {
      const commands = this.#ctx.commands.commands.filter((c) => c.menu === menu);
      if (!commands.length) continue;
      body.append(makeElement('h3', { text: menuLabel(menu) }));
      const table = makeElement('table', { cls: 'keys' });
      for (const c of commands) {
        const keys = this.#ctx.commands.keymap ? this.#ctx.commands.keymap.keysFor(c.id) : [];
        table.append(
          makeElement('tr', {}, makeElement('td', { cls: 'k', text: keys.length ? keys.join('  /  ') : '-' }), makeElement('td', { text: c.title })),
        );
      }
      body.append(table);
    }
    return showDialog(translate('Torvane help'), body, {
      cls: 'wide-ish',
      focus: () => body,
      buttons: [{ label: translate('Close'), value: true, primary: true }],
    }).then(() => true);
  }

  async openGuideDialog() {
    const { openGuide } = await import('./guide.js');
    return openGuide((url) => this.openLink(url));
  }

  infoBox() {
    let close = null;
    const host = new URL(PRODUCT_SITE).host;
    const site = makeElement(
      'button',
      {
        cls: 'btn primary site-btn',
        attrs: { type: 'button' },
        on: {
          click: () => {
            void this.openLink(PRODUCT_SITE);
            close?.(null);
          },
        },
      },
      makeElement('span', { cls: 'ico', html: iconSvg('globe'), attrs: { 'aria-hidden': 'true' } }),
      makeElement('span', { text: translate('Visit the web site') }),
      makeElement('span', { cls: 'site-url', text: host }),
    );
    const social = makeElement(
      'div',
      { cls: 'about-social' },
      ...SOCIAL_LINKS.map((s) =>
        makeElement('button', { cls: 'btn about-social-btn', text: s.label, attrs: { type: 'button' }, on: { click: () => void this.openLink(s.url) } }),
      ),
    );
    const body = makeElement(
      'div',
      { cls: 'about' },
      makeElement('img', { cls: 'about-logo', attrs: { src: './icon.svg', alt: '' } }),
      makeElement('div', { cls: 'about-name', text: 'Torvane' }),
      makeElement('div', { cls: 'about-ver muted', text: translate('Version {v}', { v: PAGE_VERSION }) }),
      makeElement('div', { cls: 'about-desc', text: translate('A fast, professional, skinnable text and code editor.') }),
      makeElement('div', {
        cls: 'about-desc muted',
        text: translate('Built on web technology (CodeMirror 6 in a native web view) and made for Windows, macOS and Linux.'),
      }),
      nativeInfo()?.portable
        ? makeElement('div', {
            cls: 'about-desc muted',
            text: translate('Portable mode: settings, session and history are kept in a data folder next to the program.'),
          })
        : null,
      site,
      social,
    );
    const pending = showDialog(translate('About Torvane'), body, {
      cls: 'about-dlg',
      buttons: [{ label: translate('Close'), value: null, primary: true }],
    });
    close = pending.close;
    return pending;
  }
}

export const feature = {
  name: 'help',
  requires: ['commands', 'openers'],
  create: (ctx) => new Help(ctx),
  commands: (help) => ({
    help: () => help.showHelp(),
    guide: () => help.openGuideDialog(),
    about: () => help.infoBox(),
    website: () => help.openLink(PRODUCT_SITE),
  }),
};
