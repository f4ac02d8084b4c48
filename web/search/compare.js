// Compare views: two documents side by side, the left in view 0 and the
// right in view 1, their changed lines coloured, scrolled together, with
// stepping from change to change and copying a change across. The right
// side is another tab or a read-only temporary document (the file on disk,
// a kept version, the last commit). Only the CodeMirror engine compares.

import { translate, translatePlural } from '../i18n/index.js';
import { makeElement } from '../shell/dom.js';
import { errorText } from '../shell/errors.js';
import { versionTimeText } from '../shell/format.js';
import { pickFromList } from '../shell/picker.js';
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

function engineRefusal(app) {
  if (app.editor.engine === 'cm6') return false;
  app.toast(translate('Compare needs the new editor engine (Settings > Editor).'));
  return true;
}

export const feature = {
  name: 'compare',
  requires: ['closing', 'commands', 'documents', 'editor', 'git', 'history', 'panes', 'view-options', 'workbench'],
  methods: {
    /** A read-only document holding `text`, shaped like the document it is compared with. */
    makeTempDoc(name, text, like) {
      const doc = this.workbench.newDocument({
        name: String(name),
        encoding: like.encoding,
        bom: like.bom,
        eol: like.eol,
        language: like.language,
        manualLanguage: true,
        dirty: false,
        mtime: 0,
        temp: true,
        editor: this.editor.makeEditor(),
      });
      doc.editor.setValue(text);
      this.editor.applyDocLanguage(doc);
      this.documents.markSaved(doc, text);
      doc.editor.setReadOnly(true);
      this.applyEditorPrefs(doc);
      return doc;
    },

    startCompare(left, right) {
      if (engineRefusal(this)) {
        if (right.temp && !this.docs.includes(right)) right.editor.dispose();
        return;
      }
      this.endCompare();
      this.emit('end-preview');
      this.workbench.add(right);
      delete left.pane;
      right.pane = 1;
      this.panes.normalizePanes();
      this.workbench.activate(left);
      this.panes.showInPane(1, right);
      this.workbench.renderTabs();

      const c = { left, right, blocks: [], timer: 0, syncing: false };
      this.cmp = c;
      left.editor.onScroll = () => this.syncCompareScroll(true);
      right.editor.onScroll = () => this.syncCompareScroll(false);
      this.buildCompareBar();
      this.refreshCompare();
      if (c.blocks.length) this.stepChange(1, true);
    },

    refreshCompare() {
      const c = this.cmp;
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
      this.cmpTitle.textContent = `${c.left.name} ↔ ${c.right.name}: ${note}`;
    },

    /** One pending refresh, 250 ms after the last edit of either side. */
    scheduleCompare() {
      const c = this.cmp;
      if (!c) return;
      clearTimeout(c.timer);
      c.timer = setTimeout(() => {
        c.timer = 0;
        if (this.cmp === c) this.refreshCompare();
      }, COMPARE_DELAY_MS);
    },

    syncCompareScroll(fromLeft) {
      const c = this.cmp;
      if (!c || c.syncing) return;
      const from = fromLeft ? c.left : c.right;
      const to = fromLeft ? c.right : c.left;
      const line = mapLineAcross(c.blocks, from.editor.topLine(), fromLeft);
      holdScroll(c);
      to.editor.scrollToLine(line);
    },

    stepChange(direction, fromTop = false) {
      const c = this.cmp;
      if (!c) {
        this.toast(translate('Nothing is being compared (View > Compare).'));
        return;
      }
      if (!c.blocks.length) {
        this.toast(translate('No differences.'));
        return;
      }
      const onLeft = this.active !== c.right;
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
      this.cmpTitle.dataset.at = String(index + 1);
      this.toast(translate('Change {i} of {n}', { i: index + 1, n: c.blocks.length }));
    },

    copyChange(toRight) {
      const c = this.cmp;
      if (!c) {
        this.toast(translate('Nothing is being compared (View > Compare).'));
        return;
      }
      const target = toRight ? c.right : c.left;
      const source = toRight ? c.left : c.right;
      if (target.editor.isReadOnly()) {
        this.toast(translate('That side is a read-only copy; copy the change the other way.'));
        return;
      }
      const onLeft = this.active !== c.right;
      const side = onLeft ? c.left : c.right;
      const st = side.editor.status();
      const index = blockAtLine(c.blocks, st.line - 1, onLeft, st.totalLines - 1);
      if (index < 0) {
        this.toast(translate('Put the caret in a coloured change first (Alt+F5 goes to the next one).'));
        return;
      }
      target.editor.replaceAll(copyBlock(source.editor.getValue(), target.editor.getValue(), c.blocks[index], toRight));
      this.refreshCompare();
    },

    endCompare() {
      const c = this.cmp;
      if (!c) return;
      this.cmp = null;
      clearTimeout(c.timer);
      c.timer = 0;
      for (const side of [c.left, c.right]) {
        side.editor.onScroll = null;
        if (this.docs.includes(side)) side.editor.setLineMarks([]);
      }
      this.cmpBar.hidden = true;
      delete this.cmpTitle.dataset.at;
      for (const side of [c.left, c.right]) if (side.temp && this.docs.includes(side)) this.closing.closeDoc(side);
    },

    buildCompareBar() {
      const tip = (id) => {
        const title = this.cmdById?.get(id)?.title ?? '';
        const key = this.keymap?.keysFor(id)?.[0];
        return key ? `${title} (${key})` : title;
      };
      const button = (id, text, cls = 'btn') => {
        const el = makeElement('button', { cls, text, attrs: { type: 'button', tabindex: '-1', title: tip(id), 'data-cmd': id } });
        // A press keeps the focus in the editor.
        el.addEventListener('mousedown', (e) => e.preventDefault());
        el.addEventListener('click', () => this.exec(id));
        return el;
      };
      const close = button('compare.end', '×', 'btn dlg-x cmp-x');
      close.setAttribute('aria-label', tip('compare.end'));
      this.cmpBar.replaceChildren(
        this.cmpTitle,
        makeElement('span', { cls: 'grow' }),
        button('compare.prev', '▲ ' + translate('Previous')),
        button('compare.next', translate('Next') + ' ▼'),
        button('compare.copyRight', translate('Copy to the right') + ' →'),
        button('compare.copyLeft', '← ' + translate('Copy to the left')),
        close,
      );
      this.cmpBar.setAttribute('aria-label', translate('Compare'));
      this.cmpBar.hidden = false;
    },

    async compareWithTab() {
      const doc = this.active;
      if (!doc) return;
      const twin = this.panes.twinOf(doc);
      const candidates = this.docs.filter((d) => d !== doc && d !== twin && !d.temp && !isViewer(d));
      if (!candidates.length) {
        this.toast(translate('Open a second tab to compare with.'));
        return;
      }
      const items = candidates.map((d) => ({ label: (d.dirty ? '* ' : '') + d.name, hint: this.panes.fullPath(d) ?? '', value: d }));
      const chosen = await pickFromList(translate('Compare "{name}" with', { name: doc.name }), items);
      if (chosen && this.docs.includes(chosen) && this.docs.includes(doc)) this.startCompare(doc, chosen);
    },

    async compareWithDisk() {
      const doc = this.active;
      if (!doc) return;
      if (!hasFile(doc)) {
        this.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
        return;
      }
      try {
        const path = [...doc.path, doc.name];
        // Never read a file whole that could not be opened in the editor either.
        const entry = await doc.vfs.stat(path);
        if (entry && entry.size > DISK_COMPARE_MAX_BYTES) {
          this.toast(translate('"{name}" on disk is larger than 256 MiB: too big to compare.', { name: doc.name }));
          return;
        }
        // The document's own encoding, so the same bytes give the same text.
        const decoded = decodeBytes(await doc.vfs.readBytes(path), doc.encoding);
        if (!this.docs.includes(doc)) return;
        this.startCompare(doc, this.makeTempDoc(translate('{name} (on disk)', { name: doc.name }), decoded.text, doc));
      } catch (err) {
        if (err?.name !== 'CancelError') this.toast(errorText(err), 'error');
      }
    },

    async compareWithVersion() {
      const doc = this.active;
      if (!doc) return;
      if (!hasFile(doc) || !doc.drive) {
        this.toast(translate('"{name}" is not saved to a file yet: there is no history.', { name: doc.name }));
        return;
      }
      let versions = [];
      try {
        versions = await this.history.keptVersions(doc);
      } catch {
        versions = [];
      }
      if (!versions.length) {
        this.toast(translate('No earlier version of "{name}" yet. Torvane keeps the version on disk each time it saves over it.', { name: doc.name }));
        return;
      }
      const items = versions.map((v) => ({ label: versionTimeText(v.time), hint: translate('{n} lines', { n: v.lines }), value: v }));
      const chosen = await pickFromList(translate('Compare with a kept version'), items, { noFilter: true });
      if (!chosen) return;
      try {
        const record = await this.history.keptVersion(chosen.id);
        if (!record || !this.docs.includes(doc)) return;
        const name = translate('{name} (version of {when})', { name: doc.name, when: versionTimeText(chosen.time) });
        this.startCompare(doc, this.makeTempDoc(name, record.text, doc));
      } catch (err) {
        this.toast(errorText(err), 'error');
      }
    },

    async compareWithHead() {
      const doc = this.active;
      if (!doc) return;
      if (doc.temp) {
        this.toast(translate('That side is a read-only copy.'));
        return;
      }
      if (!hasFile(doc)) {
        this.toast(translate('"{name}" is not saved to a file yet.', { name: doc.name }));
        return;
      }
      const info = await this.headOf(doc);
      if (!this.docs.includes(doc)) return;
      if (!info) {
        this.toast(translate('"{name}" is not in a git repository.', { name: doc.name }));
        return;
      }
      if (typeof info.head !== 'string') {
        this.toast(translate('"{name}" is not committed yet: there is no earlier version in git.', { name: doc.name }));
        return;
      }
      this.startCompare(doc, this.makeTempDoc(translate('{name} (last commit)', { name: doc.name }), info.head, doc));
    },
  },

  install(app) {
    app.cmp = null;
    app.on('compare-text', (doc, name, text) => app.startCompare(doc, app.makeTempDoc(name, text, doc)));

    // Closing either side ends the compare first (and closes a temporary other side).
    app.on('before-close', (doc) => {
      if (app.cmp && (app.cmp.left === doc || app.cmp.right === doc)) app.endCompare();
    });
    app.on('doc-changed', ({ doc }) => {
      if (app.cmp && (app.cmp.left === doc || app.cmp.right === doc)) app.scheduleCompare();
    });
    app.addDisposer(() => clearTimeout(app.cmp?.timer));

    // Every compare command refuses with the classic engine; a compare left
    // over from before an engine switch ends then.
    const guarded = (fn) => () => {
      if (!engineRefusal(app)) return fn();
      app.endCompare();
      return undefined;
    };
    app.addCommands({
      'compare.tabs': guarded(() => app.compareWithTab()),
      'compare.disk': guarded(() => app.compareWithDisk()),
      'compare.version': guarded(() => app.compareWithVersion()),
      'compare.git': guarded(() => app.compareWithHead()),
      'compare.next': guarded(() => app.stepChange(1)),
      'compare.prev': guarded(() => app.stepChange(-1)),
      'compare.copyRight': guarded(() => app.copyChange(true)),
      'compare.copyLeft': guarded(() => app.copyChange(false)),
      'compare.end': guarded(() => app.endCompare()),
    });
  },
};
