// Running commands by name: the palette (a picker over every command with a
// plain substring filter) and the command bar in the status bar, which ranks
// commands with the fuzzy matcher as the user types.

import { translate } from '../i18n/index.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier } from '../shell/setting-table.js';
import { makeElement } from '../ui/dom.js';
import { pickFromList } from '../ui/picker.js';
import { fuzzyFilter } from '../ui/fuzzy.js';
import { focusOn, holdFocus } from '../ui/focus.js';

export const MAX_ROWS = 12;

/** Up to 12 command items: the first ones for an empty query, else the best fuzzy matches. */
export function matchCommands(query, items) {
  const q = String(query ?? '').trim();
  const list = items || [];
  if (!q) return list.slice(0, MAX_ROWS);
  return fuzzyFilter(
    q,
    list.map((item) => ({ text: item.title, value: item })),
  )
    .slice(0, MAX_ROWS)
    .map((r) => r.value);
}

/** The one-line command field of the status bar. */
export class CommandBar {
  constructor(source, runner) {
    this.source = source;
    this.runner = runner;
    this.items = [];
    this.sel = -1;
    this.active = false;
    const label = translate('Command bar');
    this.input = makeElement('input', {
      cls: 'cmdb-input',
      attrs: {
        type: 'text',
        placeholder: translate('Type a command...'),
        'aria-label': label,
        spellcheck: 'false',
        autocomplete: 'off',
      },
    });
    this.list = makeElement('div', { cls: 'cmdb-list', attrs: { role: 'listbox', 'aria-label': label } });
    this.list.hidden = true;
    this.el = makeElement('div', { cls: 'cmdbar' }, makeElement('span', { cls: 'cmdb-prompt', text: '>' }), this.input, this.list);

    this.input.addEventListener('input', () => this.refresh());
    // Leaving the field by Escape or a command gives the focus back to where it was.
    this.release = holdFocus(this.el);
    this.input.addEventListener('focus', () => {
      this.active = true;
      this.input.select();
      this.refresh();
    });
    this.input.addEventListener('blur', () => {
      this.active = false;
      this.hide();
    });
    this.input.addEventListener('keydown', (e) => this.onKey(e));
  }

  focus() {
    focusOn(this.input);
  }

  /** Takes the focus out of the field, back to where it was before. */
  leave() {
    this.release();
    if (globalThis.document?.activeElement === this.input) this.input.blur();
  }

  refresh() {
    this.items = matchCommands(this.input.value, this.source());
    this.sel = this.items.length ? 0 : -1;
    this.renderList();
  }

  renderList() {
    this.list.replaceChildren();
    if (!this.active || !this.items.length) {
      this.list.hidden = true;
      return;
    }
    this.items.forEach((item, i) => {
      const on = i === this.sel;
      const row = makeElement(
        'div',
        { cls: on ? 'cmdb-row cmdb-sel' : 'cmdb-row', attrs: { role: 'option', 'aria-selected': String(on), 'data-id': item.id } },
        makeElement('span', { cls: 'cmdb-title', text: item.title }),
        item.hint ? makeElement('span', { cls: 'cmdb-hint', text: item.hint }) : null,
      );
      row.addEventListener('mousemove', () => {
        if (this.sel !== i) {
          this.sel = i;
          this.renderList();
        }
      });
      row.addEventListener('mousedown', (e) => {
        e.preventDefault();
        this.runCommand(item.id);
      });
      this.list.append(row);
    });
    this.list.hidden = false;
    this.scrollSelIntoView();
  }

  hide() {
    this.list.hidden = true;
    this.list.replaceChildren();
  }

  onKey(e) {
    const n = this.items.length;
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (!n) return;
      this.sel = (this.sel + (e.key === 'ArrowDown' ? 1 : -1) + n) % n;
      this.renderList();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (this.sel >= 0 && this.items[this.sel]) this.runCommand(this.items[this.sel].id);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      this.input.value = '';
      this.hide();
      this.leave();
    }
  }

  scrollSelIntoView() {
    const row = this.list.children[this.sel];
    if (row && typeof row.scrollIntoView === 'function') row.scrollIntoView({ block: 'nearest' });
  }

  runCommand(id) {
    this.input.value = '';
    this.hide();
    this.leave();
    return this.runner(id);
  }
}

/** The command palette and the command bar. */
class Palette {
  #ctx;
  #commandBarOn = readSetting('commandBar');
  #commandBar = null;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  get commandBarOn() {
    return this.#commandBarOn;
  }

  /** The command bar in the status bar; made when first asked for. */
  get commandBar() {
    this.#commandBar ??= new CommandBar(
      () => this.commandItems(),
      (id) => this.#ctx.commands.exec(id),
    );
    return this.#commandBar;
  }

  /** Every command as {id, title, hint}, in table order. */
  commandItems() {
    const commands = this.#ctx.commands;
    return commands.commands.map((c) => ({ id: c.id, title: c.title, hint: commands.keysText(c.id) || c.id }));
  }

  async palette() {
    const items = this.commandItems().map((c) => ({ label: c.title, hint: c.hint, value: c.id }));
    const id = await pickFromList(translate('Command palette'), items, { placeholder: translate('Type a command...') });
    if (id) await this.#ctx.commands.exec(id);
  }

  toggleCommandBar() {
    this.#commandBarOn = !this.#commandBarOn;
    setSetting('commandBar', this.#commandBarOn);
    this.commandBar.el.hidden = !this.#commandBarOn;
    this.#ctx.toast(this.#commandBarOn ? translate('Command bar on') : translate('Command bar off'));
  }

  /** Where the command bar goes on the page. */
  parts() {
    return [{ place: 'status-left', order: 30, el: this.commandBar.el }];
  }

  /** The bar shows as the setting says once the layout is mounted. */
  showBar() {
    this.commandBar.el.hidden = !this.#commandBarOn;
  }
}

export const feature = {
  name: 'palette',
  requires: ['commands'],
  create: (ctx) => new Palette(ctx),
  settings: (palette) => ({
    commandBar: flagApplier(
      () => palette.commandBarOn,
      () => palette.toggleCommandBar(),
    ),
  }),
  commands: (palette) => ({
    palette: () => palette.palette(),
    'command.bar': () => palette.toggleCommandBar(),
  }),
  start: (palette) => ({ layout: () => palette.showBar() }),
  parts: (palette) => palette.parts(),
};
