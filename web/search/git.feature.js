// Git information of the open files: the branch in the status bar, the
// lines changed since the last commit in the change gutter (400 ms after the
// last edit), and the source-control list of the open files. The back end's
// `git_info` finds the repository and answers {branch, head} or null.

import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { invoke, isNative } from '../shell/native.js';
import { pickFromList } from '../ui/picker.js';
import { showProgress } from '../shell/progress.js';
import { NativeFS } from '../documents/native-fs.js';
import { hasFile } from '../documents/doc-model.js';
import { changeMarks, countedLines, countsNeedOwnDiff, diffLines, diffStats } from './diff.js';

export const GIT_MARKS_DELAY_MS = 400;
/** Longer documents get no change marks. */
export const GIT_MARKS_MAX_CHARS = 2_000_000;

/** True for a document whose file git can be asked about. */
export function gitQualifies(doc) {
  return !!(doc && doc.vfs instanceof NativeFS && doc.drive && Array.isArray(doc.path) && !doc.viewer && !doc.hex && !doc.temp);
}

const fileOf = (doc) => `${doc.drive}|${doc.path.join('/')}|${doc.name}`;

// The number of the last question asked per document: only its answer counts.
const asked = new WeakMap();

// The committed text split into lines, kept per answer so typing does not split it again.
const headLines = new WeakMap();
function linesOfHead(info) {
  let lines = headLines.get(info);
  if (!lines) headLines.set(info, (lines = info.head.split('\n')));
  return lines;
}

/** The source-control state of a file: "new", "changed" (too different) or "+a −d". */
export function gitFileState(info, text) {
  if (typeof info.head !== 'string') return translate('new');
  // counted as the compare bar counts them (see countsNeedOwnDiff)
  const lines = countsNeedOwnDiff(info.head, text) ? diffLines(countedLines(info.head), countedLines(text)) : diffLines(linesOfHead(info), text.split('\n'));
  if (!lines) return translate('changed');
  const stats = diffStats(lines);
  return `+${stats.added} −${stats.removed}`;
}

/** Git's answers about the open files: the branch, the change marks and the source-control list. */
class Git {
  #ctx;
  /** Per document id, git's last answer {branch, head}. */
  #gitState = new Map();
  /** Per document id, the timer of its next change marks. */
  #gitTimers = new Map();
  /** Documents whose baseline came before they joined the tabs. */
  #waiting = new Set();
  #onFocus = () => this.windowFocused();
  #branchField = null;

  constructor(ctx) {
    this.#ctx = ctx;
  }

  // The status bar's branch field, made on first use.
  get #statusGit() {
    return (this.#branchField ??= makeElement('span', { cls: 'st-git muted drawn-mark' }));
  }

  /** Where the branch field goes on the page. */
  parts() {
    return [{ place: 'status-right', order: 30, el: this.#statusGit }];
  }

  /** Git's kept answer about a document, or null. */
  infoOf(doc) {
    return (doc && this.#gitState.get(doc.id)) ?? null;
  }

  /** The ids of the documents git's answers are kept for. */
  keptIds() {
    return [...this.#gitState.keys()];
  }

  /** The status bar's branch field, drawn with the rest of the bar. */
  drawBranch(doc) {
    const statusGit = this.#statusGit;
    const git = this.#gitState.get(doc.id);
    const branch = git && git.branch ? git.branch : '';
    if (statusGit.textContent !== branch) statusGit.textContent = branch;
    const title = branch ? translate('Git branch') + ': ' + branch : '';
    if (statusGit.title !== title) statusGit.title = title;
  }

  // Each new saved baseline (open, save, reload) asks git again. A
  // document whose baseline came before it joined the tabs (a tab restored
  // at start) is asked once it is among them.
  baselineSet(doc) {
    if (this.#ctx.workbench.docs.includes(doc)) this.refreshGit(doc);
    else this.#waiting.add(doc);
  }

  tabsChanged() {
    for (const doc of this.#waiting) {
      if (!this.#ctx.workbench.docs.includes(doc)) continue;
      this.#waiting.delete(doc);
      this.refreshGit(doc);
    }
  }

  textChanged(doc) {
    if (this.#gitState.has(doc.id)) this.scheduleGitMarks(doc);
  }

  forget(doc) {
    this.#waiting.delete(doc);
    clearTimeout(this.#gitTimers.get(doc.id));
    this.#gitTimers.delete(doc.id);
    this.#gitState.delete(doc.id);
  }

  closedAll() {
    this.#waiting.clear();
    for (const doc of this.#ctx.workbench.docs) this.clearGit(doc);
    this.#gitState.clear();
  }

  // When the window gets the focus, the files shown in a view are asked again
  // (a commit or a checkout made elsewhere).
  windowFocused() {
    const { docs, panes } = this.#ctx.workbench;
    for (const pane of panes) {
      const doc = pane.active;
      if (doc && docs.includes(doc) && this.#gitState.has(doc.id)) this.refreshGit(doc);
    }
  }

  watchFocus() {
    window.addEventListener('focus', this.#onFocus);
  }

  dispose() {
    window.removeEventListener('focus', this.#onFocus);
    for (const timer of this.#gitTimers.values()) clearTimeout(timer);
    this.#gitTimers.clear();
  }

  async refreshGit(doc) {
    if (!gitQualifies(doc)) {
      this.clearGit(doc);
      return;
    }
    await this.headOf(doc);
  }

  clearGit(doc) {
    if (!doc) return;
    clearTimeout(this.#gitTimers.get(doc.id));
    this.#gitTimers.delete(doc.id);
    if (!this.#gitState.has(doc.id)) return;
    this.#gitState.delete(doc.id);
    doc.editor?.setChangeMarks?.([]);
    if (doc === this.#ctx.workbench.active) this.#ctx.emit('status-changed');
  }

  scheduleGitMarks(doc) {
    clearTimeout(this.#gitTimers.get(doc.id));
    this.#gitTimers.set(
      doc.id,
      setTimeout(() => {
        this.#gitTimers.delete(doc.id);
        if (this.#ctx.workbench.docs.includes(doc)) this.updateGitMarks(doc);
      }, GIT_MARKS_DELAY_MS),
    );
  }

  updateGitMarks(doc) {
    const info = this.#gitState.get(doc.id);
    const ed = doc.editor;
    if (!info || !ed || typeof ed.setChangeMarks !== 'function') return;
    const length = typeof ed.docLength === 'function' ? ed.docLength() : ed.getValue().length;
    if (typeof info.head !== 'string' || length > GIT_MARKS_MAX_CHARS) {
      ed.setChangeMarks([]);
      return;
    }
    const lines = diffLines(linesOfHead(info), ed.getValue().split('\n'));
    ed.setChangeMarks(lines ? changeMarks(lines) : []);
  }

  /**
   * Asks git about a document's file and keeps the answer; null when the
   * document does not qualify, the file is in no repository, or the answer
   * came after the document closed or was renamed.
   */
  async headOf(doc) {
    if (!gitQualifies(doc)) return null;
    const file = fileOf(doc);
    const ask = (asked.get(doc) || 0) + 1;
    asked.set(doc, ask);
    let info = null;
    try {
      info = await invoke('git_info', { drive: doc.drive, path: [...doc.path, doc.name] });
    } catch {
      info = null;
    }
    if (!this.#ctx.workbench.docs.includes(doc) || !gitQualifies(doc) || fileOf(doc) !== file) return null;
    const valid = !!info && typeof info === 'object' && typeof info.branch === 'string';
    // A later question's answer decides what is kept; this one is only handed back.
    if (asked.get(doc) !== ask) return valid ? info : null;
    if (!valid) {
      this.clearGit(doc);
      return null;
    }
    this.#gitState.set(doc.id, info);
    this.updateGitMarks(doc);
    if (doc === this.#ctx.workbench.active) this.#ctx.emit('status-changed');
    return info;
  }

  async gitPanel() {
    const files = this.#ctx.workbench.docs.filter((d) => !d.temp && !d.viewer && !d.hex && hasFile(d));
    if (!files.length) {
      this.#ctx.toast(translate('No file of a git repository is open.'));
      return;
    }
    const progress = showProgress(translate('Source control'), true);
    let answers;
    let cancelled = false;
    try {
      answers = await Promise.all(files.map((d) => this.headOf(d).catch(() => null)));
    } finally {
      cancelled = progress.cancelled();
      progress.close();
    }
    if (cancelled) return;
    const found = files.map((doc, i) => ({ doc, info: answers[i] })).filter((f) => f.info && this.#ctx.workbench.docs.includes(f.doc));
    if (!found.length) {
      this.#ctx.toast(isNative() ? translate('None of the open files is in a git repository.') : translate('Source control needs the desktop app.'));
      return;
    }
    const items = found.map(({ doc, info }) => ({
      label: (doc.dirty ? '* ' : '') + doc.name,
      hint: `⎇ ${info.branch} · ${gitFileState(info, doc.editor.getValue())}`,
      value: { doc, info },
    }));
    const chosen = await pickFromList(translate('Source control'), items, {
      placeholder: translate('Filter...'),
      help: translate('Choosing a file compares it with the last commit.'),
    });
    if (!chosen || !this.#ctx.workbench.docs.includes(chosen.doc)) return;
    const { doc, info } = chosen;
    this.#ctx.workbench.activate(doc);
    if (typeof info.head !== 'string') {
      this.#ctx.toast(translate('"{name}" is not committed yet: there is no earlier version in git.', { name: doc.name }));
      return;
    }
    this.#ctx.emit('compare-text', doc, translate('{name} (last commit)', { name: doc.name }), info.head);
  }
}

export const feature = {
  name: 'git',
  requires: ['workbench'],
  create: (ctx) => new Git(ctx),
  commands: (git) => ({ 'git.panel': () => git.gitPanel() }),
  start: (git) => ({ running: () => git.watchFocus() }),
  parts: (git) => git.parts(),
  listeners: (git) => ({
    'status-drawn': (doc) => git.drawBranch(doc),
    baseline: (doc) => git.baselineSet(doc),
    'tabs-changed': () => git.tabsChanged(),
    'doc-changed': ({ doc }) => git.textChanged(doc),
    'doc-closed': (doc) => git.forget(doc),
    'closed-all': () => git.closedAll(),
  }),
};
