// Compare views: two documents side by side, the left in view 0 and the
// right in view 1, their changed lines coloured, scrolled together, with
// stepping from change to change and copying a change across. The right
// side is another tab or a read-only temporary document (the file on disk,
// a kept version, the last commit). Only the CodeMirror engine compares.

import { translate, translatePlural } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { errorText } from '../shell/errors.js';
import { versionTimeText } from '../shell/format.js';
import { pickFromList } from '../ui/picker.js';
import { decodeBytes } from '../encodings/encoding.js';
import { hasFile } from '../documents/doc-model.js';
import { countedLines, countsNeedOwnDiff, diffLines } from './diff.js';
import { blockAtLine, compareBlocks, compareCounts, compareLineMarks, copyBlock, mapLineAcross, stepBlock } from './compare-core.js';

export const COMPARE_DELAY_MS = 250;
/** A file larger than this is not read whole to compare with. */
export const DISK_COMPARE_MAX_BYTES = 256 * 1024 * 1024;
/** Lines shown above a change that is stepped to. */
const STEP_CONTEXT = 3;

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

// One side follows the other only after two frames have passed since a
// scroll was made on purpose, so the follower's own scroll event is not
// taken for the user's.
function holdScroll(c) {
  c.syncing = true;
  const frame = globalThis.requestAnimationFrame || ((fn) => setTimeout(fn, 16));
  frame(() =>
    frame(() => {
      c.syncing = false;
    }),
  );
}

function engineRefusal(ctx) {
  if (ctx.editor.engine === 'cm6') return false;
  ctx.toast(translate('Compare needs the new editor engine (Settings > Editor).'));
  return true;
}

/** The compare of two documents side by side, in views 0 and 1. */
class Compare {
  #ctx;
  /** The compare shown: {left, right, blocks, timer, syncing}, or null. */
  #cmp = null;
  #elements = null;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  // The compare bar under the views, hidden until a compare starts, and its title; made on first use.
  get #el() {
    if (!this.#elements) {
      const cmpTitle = makeElement('span', { cls: 'cmp-title' });
      const cmpBar = makeElement('div', { cls: 'cmp-bar', attrs: { role: 'toolbar' } }, cmpTitle);
      cmpBar.hidden = true;
      this.#elements = { cmpBar, cmpTitle };
    }
    return this.#elements;
  }

  /** Where the compare bar goes on the page. */
  parts() {
    return [{ place: 'rows', order: 10, el: this.#el.cmpBar }];
  }

  /** Whether a compare is shown. */
  get comparing() {
    return !!this.#cmp;
  }

  /** Compares a document with a text, shown read-only on the right. */
  compareText(doc, name, text) {
    this.startCompare(doc, this.makeTempDoc(name, text, doc));
  }

  /** Whether a document is a side of the compare shown. */
  #isSide(doc) {
    return !!this.#cmp && (this.#cmp.left === doc || this.#cmp.right === doc);
  }

  // Closing either side ends the compare first (and closes a temporary other side).
  beforeClose(doc) {
    if (this.#isSide(doc)) this.endCompare();
  }

  textChanged(doc) {
    if (this.#isSide(doc)) this.scheduleCompare();
  }

  /**
   * Runs a compare command, or refuses with the classic engine; a compare
   * left over from before an engine switch ends then.
   */
  guarded(fn) {
    if (!engineRefusal(this.#ctx)) return fn();
    this.endCompare();
    return undefined;
  }

  dispose() {
    clearTimeout(this.#cmp?.timer);
  }

  /** A read-only document holding `text`, shaped like the document it is compared with. */
  makeTempDoc(name, text, like) {
    const doc = this.#ctx.workbench.newDocument({
      name: String(name),
      encoding: like.encoding,
      bom: like.bom,
      eol: like.eol,
      language: like.language,
      manualLanguage: true,
      dirty: false,
      mtime: 0,
      temp: true,
      editor: this.#ctx.editor.makeEditor(),
    });
    doc.editor.setValue(text);
    this.#ctx.editor.applyDocLanguage(doc);
    this.#ctx.documents.markSaved(doc, text);
    doc.editor.setReadOnly(true);
    this.#ctx['view-options'].applyEditorPrefs(doc);
    return doc;
  }

  startCompare(left, right) {
    if (engineRefusal(this.#ctx)) {
      if (right.temp && !this.#ctx.workbench.docs.includes(right)) right.editor.dispose();
      return;
    }
    this.endCompare();
    this.#ctx.emit('end-preview');
    this.#ctx.workbench.add(right);
    delete left.pane;
    right.pane = 1;
    this.#ctx.panes.normalizePanes();
    this.#ctx.workbench.activate(left);
    this.#ctx.panes.showInPane(1, right);
    this.#ctx.workbench.renderTabs();

    const c = { left, right, blocks: [], timer: 0, syncing: false };
    this.#cmp = c;
    left.editor.onScroll = () => this.syncCompareScroll(true);
    right.editor.onScroll = () => this.syncCompareScroll(false);
    this.buildCompareBar();
    this.refreshCompare();
    if (c.blocks.length) this.stepChange(1, true);
  }

  refreshCompare() {
    const c = this.#cmp;
    if (!c) return;
    clearTimeout(c.timer);
    c.timer = 0;
    const left = c.left.editor.getValue();
    const right = c.right.editor.getValue();
    const lines = diffLines(left.split('\n'), right.split('\n'));
    let note;
    if (!lines) {
      c.blocks = [];
      note = translate('too different to compare line by line');
    } else {
      c.blocks = compareBlocks(lines);
      if (c.blocks.length) {
        // The blocks follow the editors' lines; the counts follow git's.
        const counted = countsNeedOwnDiff(left, right) ? diffLines(countedLines(left), countedLines(right)) : lines;
        const stats = compareCounts(counted || lines, !!c.right.temp);
        note = translatePlural('{n} change', '{n} changes', c.blocks.length) + ` (+${stats.added} −${stats.removed})`;
      } else {
        note = translate('no differences');
      }
    }
    const marks = compareLineMarks(c.blocks);
    c.left.editor.setLineMarks(marks.left);
    c.right.editor.setLineMarks(marks.right);
    this.#el.cmpTitle.textContent = `${c.left.name} ↔ ${c.right.name}: ${note}`;
  }

  /** One pending refresh, 250 ms after the last edit of either side. */
  scheduleCompare() {
    const c = this.#cmp;
    if (!c) return;
    clearTimeout(c.timer);
    c.timer = setTimeout(() => {
      c.timer = 0;
      if (this.#cmp === c) this.refreshCompare();
    }, COMPARE_DELAY_MS);
  }

  syncCompareScroll(fromLeft) {
    const c = this.#cmp;
    if (!c || c.syncing) return;
    const from = fromLeft ? c.left : c.right;
    const to = fromLeft ? c.right : c.left;
    const line = mapLineAcross(c.blocks, from.editor.topLine(), fromLeft);
    holdScroll(c);
    to.editor.scrollToLine(line);
  }

  stepChange(direction, fromTop = false) {
    const c = this.#cmp;
    if (!c) {
      this.#ctx.toast(translate('Nothing is being compared (View > Compare).'));
      return;
    }
    if (!c.blocks.length) {
      this.#ctx.toast(translate('No differences.'));
      return;
    }
    const onLeft = this.#ctx.workbench.active !== c.right;
    const side = onLeft ? c.left : c.right;
    const other = onLeft ? c.right : c.left;
    const st = side.editor.status();
    const index = stepBlock(c.blocks, fromTop ? -1 : st.line - 1, onLeft, direction, st.totalLines - 1);
    const blk = c.blocks[index];
    const here = onLeft ? blk.aStart : blk.bStart;
    const there = onLeft ? blk.bStart : blk.aStart;
    holdScroll(c);
    side.editor.gotoLine(here + 1);
    other.editor.scrollToLine(Math.max(0, there - STEP_CONTEXT));
    side.editor.scrollToLine(Math.max(0, here - STEP_CONTEXT));
    this.#el.cmpTitle.dataset.at = String(index + 1);
    this.#ctx.toast(translate('Change {i} of {n}', { i: index + 1, n: c.blocks.length }));
  }

  copyChange(toRight) {
    const c = this.#cmp;
    if (!c) {
      this.#ctx.toast(translate('Nothing is being compared (View > Compare).'));
      return;
    }
    const target = toRight ? c.right : c.left;
    const source = toRight ? c.left : c.right;
    if (target.editor.isReadOnly()) {
      this.#ctx.toast(translate('That side is a read-only copy; copy the change the other way.'));
      return;
    }
    const onLeft = this.#ctx.workbench.active !== c.right;
    const side = onLeft ? c.left : c.right;
    const st = side.editor.status();
    const index = blockAtLine(c.blocks, st.line - 1, onLeft, st.totalLines - 1);
    if (index < 0) {
      this.#ctx.toast(translate('Put the caret in a coloured change first (Alt+F5 goes to the next one).'));
      return;
    }
    target.editor.replaceAll(copyBlock(source.editor.getValue(), target.editor.getValue(), c.blocks[index], toRight));
    this.refreshCompare();
  }

  endCompare() {
    const c = this.#cmp;
    if (!c) return;
    this.#cmp = null;
    clearTimeout(c.timer);
    c.timer = 0;
    for (const side of [c.left, c.right]) {
      side.editor.onScroll = null;
      if (this.#ctx.workbench.docs.includes(side)) side.editor.setLineMarks([]);
    }
    this.#el.cmpBar.hidden = true;
    delete this.#el.cmpTitle.dataset.at;
    for (const side of [c.left, c.right]) if (side.temp && this.#ctx.workbench.docs.includes(side)) this.#ctx.closing.closeDoc(side);
  }

  buildCompareBar() {
    const tip = (id) => {
      const title = this.#ctx.commands.cmdById?.get(id)?.title ?? '';
      const key = this.#ctx.commands.keymap?.keysFor(id)?.[0];
      return key ? `${title} (${key})` : title;
    };
    const button = (id, text, cls = 'btn') => {
      const el = makeElement('button', { cls, text, attrs: { type: 'button', tabindex: '-1', title: tip(id), 'data-cmd': id } });
      // A press keeps the focus in the editor.
      el.addEventListener('mousedown', (e) => e.preventDefault());
      el.addEventListener('click', () => this.#ctx.commands.exec(id));
      return el;
    };
    const close = button('compare.end', '×', 'btn dlg-x cmp-x');
    close.setAttribute('aria-label', tip('compare.end'));
    this.#el.cmpBar.replaceChildren(
      this.#el.cmpTitle,
      makeElement('span', { cls: 'grow' }),
      button('compare.prev', '▲ ' + translate('Previous')),
      button('compare.next', translate('Next') + ' ▼'),
      button('compare.copyRight', translate('Copy to the right') + ' →'),
      button('compare.copyLeft', '← ' + translate('Copy to the left')),
      close,
    );
    this.#el.cmpBar.setAttribute('aria-label', translate('Compare'));
    this.#el.cmpBar.hidden = false;
  }

  async compareWithTab() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    const twin = this.#ctx.panes.twinOf(doc);
    const candidates = this.#ctx.workbench.docs.filter((d) => d !== doc && d !== twin && !d.temp && !isViewer(d));
    if (!candidates.length) {
      this.#ctx.toast(translate('Open a second tab to compare with.'));
      return;
    }
    const items = candidates.map((d) => ({ label: (d.dirty ? '* ' : '') + d.name, hint: this.#ctx.panes.fullPath(d) ?? '', value: d }));
    const chosen = await pickFromList(translate('Compare "{name}" with', { name: doc.name }), items);
    if (chosen && this.#ctx.workbench.docs.includes(chosen) && this.#ctx.workbench.docs.includes(doc)) this.startCompare(doc, chosen);
  }

  async compareWithDisk() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    if (!hasFile(doc)) {
      this.#ctx.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
      return;
    }
    try {
      const path = [...doc.path, doc.name];
      // Never read a file whole that could not be opened in the editor either.
      const entry = await doc.vfs.stat(path);
      if (entry && entry.size > DISK_COMPARE_MAX_BYTES) {
        this.#ctx.toast(translate('"{name}" on disk is larger than 256 MiB: too big to compare.', { name: doc.name }));
        return;
      }
      // The document's own encoding, so the same bytes give the same text.
      const decoded = decodeBytes(await doc.vfs.readBytes(path), doc.encoding);
      if (!this.#ctx.workbench.docs.includes(doc)) return;
      this.startCompare(doc, this.makeTempDoc(translate('{name} (on disk)', { name: doc.name }), decoded.text, doc));
    } catch (err) {
      if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
    }
  }

  async compareWithVersion() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    if (!hasFile(doc) || !doc.drive) {
      this.#ctx.toast(translate('"{name}" is not saved to a file yet: there is no history.', { name: doc.name }));
      return;
    }
    let versions = [];
    try {
      versions = await this.#ctx.history.keptVersions(doc);
    } catch {
      versions = [];
    }
    if (!versions.length) {
      this.#ctx.toast(translate('No earlier version of "{name}" yet. Torvane keeps the version on disk each time it saves over it.', { name: doc.name }));
      return;
    }
    const items = versions.map((v) => ({ label: versionTimeText(v.time), hint: translate('{n} lines', { n: v.lines }), value: v }));
    const chosen = await pickFromList(translate('Compare with a kept version'), items, { noFilter: true });
    if (!chosen) return;
    try {
      const record = await this.#ctx.history.keptVersion(chosen.id);
      if (!record || !this.#ctx.workbench.docs.includes(doc)) return;
      const name = translate('{name} (version of {when})', { name: doc.name, when: versionTimeText(chosen.time) });
      this.startCompare(doc, this.makeTempDoc(name, record.text, doc));
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
    }
  }

  async compareWithHead() {
    const doc = this.#ctx.workbench.active;
    if (!doc) return;
    if (doc.temp) {
      this.#ctx.toast(translate('That side is a read-only copy.'));
      return;
    }
    if (!hasFile(doc)) {
      this.#ctx.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
      return;
    }
    const info = await this.#ctx.git.headOf(doc);
    if (!this.#ctx.workbench.docs.includes(doc)) return;
    if (!info) {
      this.#ctx.toast(translate('"{name}" is not in a git repository.', { name: doc.name }));
      return;
    }
    if (typeof info.head !== 'string') {
      this.#ctx.toast(translate('"{name}" is not committed yet: there is no earlier version in git.', { name: doc.name }));
      return;
    }
    this.startCompare(doc, this.makeTempDoc(translate('{name} (last commit)', { name: doc.name }), info.head, doc));
  }
}

export const feature = {
  name: 'compare',
  requires: ['closing', 'commands', 'documents', 'editor', 'git', 'history', 'panes', 'view-options', 'workbench'],
  create: (ctx) => new Compare(ctx),
  commands: (compare) => {
    // Every compare command refuses with the classic engine.
    const guarded = (fn) => () => compare.guarded(fn);
    return {
      'compare.tabs': guarded(() => compare.compareWithTab()),
      'compare.disk': guarded(() => compare.compareWithDisk()),
      'compare.version': guarded(() => compare.compareWithVersion()),
      'compare.git': guarded(() => compare.compareWithHead()),
      'compare.next': guarded(() => compare.stepChange(1)),
      'compare.prev': guarded(() => compare.stepChange(-1)),
      'compare.copyRight': guarded(() => compare.copyChange(true)),
      'compare.copyLeft': guarded(() => compare.copyChange(false)),
      'compare.end': guarded(() => compare.endCompare()),
    };
  },
  parts: (compare) => compare.parts(),
  listeners: (compare) => ({
    'compare-text': (doc, name, text) => compare.compareText(doc, name, text),
    'before-close': (doc) => compare.beforeClose(doc),
    'doc-changed': ({ doc }) => compare.textChanged(doc),
  }),
};
