// The table view command: the active document's text as a table, in a
// dialog module that loads on first use.

import { translate } from '../i18n/index.js';
import { errorText } from '../shell/errors.js';

/** Texts longer than this are refused: the huge-file viewer is the place for them. */
export const TABLE_TEXT_LIMIT = 24000000;

/** The active document's text shown as a table. */
class TableView {
  #ctx;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  async tableView() {
    const doc = this.#ctx.workbench.active;
    if (!doc || doc.viewer || doc.hex || !doc.editor) return;
    const ed = doc.editor;
    if (typeof ed.isReadOnly === 'function' && ed.isReadOnly()) {
      this.#ctx.toast(translate('That side is a read-only copy.'));
      return;
    }
    const text = ed.getValue();
    if (text.length > TABLE_TEXT_LIMIT) {
      this.#ctx.toast(translate('This file is too big for the table view: open it in the huge-file viewer instead.'), 'error');
      return;
    }
    let view;
    try {
      view = await import('./table-view.js');
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
      return;
    }
    await view.openTableView(
      { text, name: doc.name, copy: (t) => this.#ctx['context-menus'].copyText(t, translate('the table')) },
      view.delimiterFromName(doc.name),
    );
  }
}

export const feature = {
  name: 'table',
  requires: ['context-menus', 'workbench'],
  create: (ctx) => new TableView(ctx),
  commands: (table) => ({
    'view.table': () => table.tableView(),
  }),
};
