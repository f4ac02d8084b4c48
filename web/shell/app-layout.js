// The skeleton of the page that the controller owns: the rows of "#app" and
// the containers the bars, panes and panels are built into.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';

/**
 * Creates the controller's own elements, none attached to the page yet, as
 * its fields and as the frozen record it answers.
 */
export function createShellElements(app) {
  const before = new Set(Object.keys(app));
  app.menuBarEl = makeElement('div', { cls: 'topmenu', attrs: { role: 'menubar' } });

  // Top-bar group; the bar builder fills in icons, texts and actions.
  // Its buttons stay out of the tab order so Tab never leaves the editor.
  const barButton = (cls, text) => makeElement('button', { cls, text, attrs: { type: 'button', tabindex: '-1' } });
  app.skinLabel = makeElement('span', { cls: 'skin-label muted' });
  app.formatBtn = barButton('tb-btn fmt-btn');
  app.undoBtn = barButton('tb-btn undo-btn');
  app.zoomOutBtn = barButton('zoom-btn', '−');
  app.zoomPctBtn = barButton('zoom-pct');
  app.zoomInBtn = barButton('zoom-btn', '+');
  app.zoomBox = makeElement('div', { cls: 'tb-zoom', attrs: { role: 'group' } }, app.zoomOutBtn, app.zoomPctBtn, app.zoomInBtn);
  app.langBtn = barButton('tb-btn lang-btn');
  app.guideBtn = barButton('tb-btn guide-btn');
  app.infoBtn = barButton('tb-btn icon');
  app.themeBtn = barButton('tb-btn icon');
  app.fkeyBar = makeElement('div', { cls: 'fkeybar', attrs: { role: 'toolbar', 'aria-label': translate('Quick access') } });

  // Panes and their divider; the panes themselves are built by the tab module.
  app.divider = makeElement('div', { cls: 'split-divider', attrs: { role: 'separator' } });
  app.panesEl = makeElement('div', { cls: 'panes' });
  app.sideCol = makeElement('div', { cls: 'side' });
  app.mainRow = makeElement('div', { cls: 'main-row' });
  // Shown by the style sheet only while the workspace column is.
  app.wsGrip = makeElement('div', {
    cls: 'ws-grip',
    attrs: { role: 'separator', 'aria-orientation': 'vertical', title: translate('Drag to resize the sidebar') },
  });

  app.cmpTitle = makeElement('span', { cls: 'cmp-title' });
  app.cmpBar = makeElement('div', { cls: 'cmp-bar', attrs: { role: 'toolbar' } });
  app.cmpBar.hidden = true;

  // Status fields; their texts are written by the status updater.
  app.statusLine = makeElement('span', { cls: 'st-lncol' });
  app.statusLen = makeElement('span', { cls: 'st-len muted' });
  app.statusLarge = makeElement('span', { cls: 'st-large' });
  app.statusWs = makeElement('button', { cls: 'st-ws st-lang tb-btn drawn-mark', attrs: { type: 'button' } });
  app.statusGit = makeElement('span', { cls: 'st-git muted drawn-mark' });
  app.statusEc = makeElement('span', { cls: 'st-ec muted' });
  app.statusPortable = makeElement('span', { cls: 'st-portable' });
  app.statusRec = makeElement('span', { cls: 'st-rec' });
  app.statusLang = makeElement('button', { cls: 'st-lang tb-btn', attrs: { type: 'button' } });
  app.statusEnc = makeElement('button', { cls: 'st-lang st-enc', attrs: { type: 'button' } });
  app.statusEol = makeElement('button', { cls: 'st-lang st-eol', attrs: { type: 'button' } });

  app.toastEl = makeElement('div', { cls: 'toast', attrs: { role: 'status', 'aria-live': 'polite' } });
  return Object.freeze(
    Object.fromEntries(
      Object.keys(app)
        .filter((key) => !before.has(key))
        .map((key) => [key, app[key]]),
    ),
  );
}

/** Appends the rows of the page to the root, in their fixed order. */
export function mountShell(app) {
  const brand = makeElement(
    'div',
    { cls: 'brand' },
    makeElement('span', { cls: 'brand-mark', attrs: { 'aria-hidden': 'true' } }),
    makeElement('span', { cls: 'brand-name', text: 'Torvane' }),
  );
  const right = makeElement(
    'div',
    { cls: 'topbar-right' },
    app.skinLabel,
    app.formatBtn,
    app.undoBtn,
    app.zoomBox,
    app.langBtn,
    app.guideBtn,
    app.infoBtn,
    app.themeBtn,
  );
  const topbar = makeElement('div', { cls: 'topbar' }, brand, app.menuBarEl, right);

  app.panesEl.replaceChildren(...[app.workbench.panes[0]?.el, app.divider, app.workbench.panes[1]?.el].filter(Boolean));
  app.mainRow.replaceChildren(...[app.sideCol, app.wsGrip, app.panesEl].filter(Boolean));
  app.cmpBar.replaceChildren(app.cmpTitle);

  const status = makeElement(
    'div',
    { cls: 'statusbar' },
    app.statusLine,
    app.statusLen,
    app.palette?.commandBar?.el ?? null,
    makeElement('span', { cls: 'grow' }),
    app.statusLarge,
    app.statusWs,
    app.statusGit,
    app.statusEc,
    app.statusPortable,
    app.statusRec,
    app.statusLang,
    app.statusEnc,
    app.statusEol,
  );

  app.root.append(
    ...[
      topbar,
      app.mainRow,
      app.cmpBar,
      app['find-in-files']?.findPanel?.el ?? null,
      app.search?.searchBar.el ?? null,
      status,
      app.fkeyBar,
      app.toastEl,
    ].filter(Boolean),
  );
  return { topbar, status };
}

/** The portable badge: shown only when the back end runs from a portable folder. */
export function showPortableBadge(el, info) {
  if (info && info.portable) {
    el.textContent = translate('Portable');
    el.title = translate('Portable mode: settings, session and history are kept in a data folder next to the program.');
  } else {
    el.textContent = '';
    el.title = '';
  }
}
