// Find and replace in files, find in open documents and the results panel
// as one object: the commands, the dialogs, the progress, the replace
// with its report, and opening a listed match.

import { translate, translatePlural } from '../i18n/index.js';
import { errorText } from '../shell/errors.js';
import { nativePathText } from '../shell/format.js';
import { isNative } from '../shell/native.js';
import { showProgress } from '../shell/progress.js';
import { showAlert, showConfirm } from '../shell/dialogs.js';
import { getNumberSetting, getSetting, setSetting } from '../shell/settings.js';
import { decodeBytes } from '../encodings/encoding.js';
import { fileDialog, isNetworkPath, parseNativePath } from '../documents/file-dialog.js';
import { findMatches } from './matcher.js';
import { createMatchRunner } from './match-runner.js';
import { createScanPool } from './fif-scan-pool.js';
import { CANDIDATE_CAP, NAME_SEARCH_CAP } from './limits.js';
import {
  emptyResult,
  findInFiles,
  linesOfMatches,
  matchKey,
  optionsOf,
  previewRows,
  replaceForQuery,
  replaceInFiles,
  withHistory,
  FIF_PARALLEL,
} from './fif.js';
import { findInFilesDialog, findInOpenDocsDialog, showPreviewDialog } from './fif-dialogs.js';
import { FindResultsPanel } from './results-panel.js';

const isTextDoc = (doc) => !!(doc && doc.editor && !doc.viewer && !doc.hex);

function textList(value) {
  return Array.isArray(value) ? value.filter((v) => typeof v === 'string') : [];
}

function storedObject(key) {
  const v = getSetting(key);
  return v && typeof v === 'object' && !Array.isArray(v) ? v : {};
}

/**
 * A matcher for parallel searches: plain queries in place, regular
 * expressions each in one of up to `size` workers, every one under the
 * time budget, so one pattern cannot freeze the window.
 */
export function matcherPool(size = FIF_PARALLEL, make = createMatchRunner) {
  const idle = [];
  const all = [];
  const waiting = [];
  const match = async (text, query, options) => {
    if (!options || !options.regex) return findMatches(text, query, options || {});
    let runner = idle.pop();
    if (!runner && all.length < size) {
      runner = make();
      all.push(runner);
    }
    if (!runner) runner = await new Promise((resolve) => waiting.push(resolve));
    try {
      return await runner.run(text, query, options);
    } finally {
      const next = waiting.shift();
      if (next) next(runner);
      else idle.push(runner);
    }
  };
  match.dispose = () => {
    for (const r of all) r.dispose();
    all.length = 0;
    idle.length = 0;
  };
  return match;
}

/** The lines of the report after a replace. */
export function replaceReport(summary) {
  const lines = [translate('{n} replacements in {f} files.', { n: summary.replaced, f: summary.files })];
  if (summary.inTabs) {
    lines.push(
      translatePlural('{n} file was changed in its tab and is not saved yet.', '{n} files were changed in their tabs and are not saved yet.', summary.inTabs),
    );
  }
  for (const s of summary.skipped) {
    const name = s.name;
    if (s.reason === 'encoding') lines.push(translate('"{name}" was left unchanged: its encoding cannot store the new text.', { name }));
    else if (s.reason === 'roundtrip') {
      lines.push(
        translate(
          '"{name}" was left unchanged: it mixes line endings (or has bytes Torvane would rewrite), so writing it back would change other lines too. Open it and use Replace all there.',
          { name },
        ),
      );
    } else if (s.reason === 'changed') {
      lines.push(translate('"{name}" was left unchanged: it no longer holds the matches that were checked. Search again.', { name }));
    } else lines.push(translate('"{name}" was left unchanged: {msg}', { name, msg: s.reason }));
  }
  return lines;
}

/** The initial values of the find-in-files form from the stored record. */
export function initialFifValues(stored, selection) {
  const s = stored || {};
  const text = (v) => (typeof v === 'string' ? v : '');
  const flag = (v, def) => (typeof v === 'boolean' ? v : def);
  return {
    query: selection && !selection.includes('\n') ? selection : text(s.query),
    replaceText: text(s.replaceText),
    filters: text(s.filters),
    exclude: typeof s.exclude === 'string' ? s.exclude : 'node_modules;.git',
    subfolders: flag(s.subfolders, true),
    gitignore: flag(s.gitignore, false),
    caseSensitive: flag(s.caseSensitive, false),
    wholeWord: flag(s.wholeWord, false),
    regex: flag(s.regex, false),
    storedFolder: text(s.folder),
  };
}

/** The find in files and find in open documents, their results panel and the replace. */
class FindInFiles {
  #ctx;
  // the find in files that runs now, if any
  #currentSearch = null;
  // the open documents of the listed files after a find in open documents, else null
  #openDocOfFile = null;
  #lastFif = null;
  #fifHistory = textList(getSetting('fifHistory'));
  #fifHeight = getNumberSetting('fifHeight');
  #findPanel = null;

  constructor(ctx) {
    this.#ctx = ctx;
    /** The drive of the last find in files, which its listed files open from; null after a find in open documents. */
    this.fifFs = null;
  }

  /** The results panel, made when first asked for (the layout mounts it). */
  get findPanel() {
    this.#findPanel ??= new FindResultsPanel(
      (file, line) => this.openResult(file, line),
      this.#fifHeight,
      (h) => {
        this.#fifHeight = h;
        setSetting('fifHeight', h);
      },
    );
    return this.#findPanel;
  }

  /** The last find in files: its result, its query, its replacement (null for a find) and where it looked; null after a replace. */
  get lastFif() {
    return this.#lastFif;
  }

  /** The queries searched for lately, newest first. */
  get fifHistory() {
    return this.#fifHistory;
  }

  /** The height of the results panel the user last dragged it to. */
  get fifHeight() {
    return this.#fifHeight;
  }

  /** The open text document of a listed file on the drive of the last find in files. */
  #docForFile(file) {
    const drive = this.fifFs?.drive;
    if (!drive) return null;
    const folder = (file.path || []).join('/');
    return (
      this.#ctx.workbench.docs.find(
        (d) => isTextDoc(d) && !d.temp && !d.isClone && d.drive === drive && d.name === file.name && Array.isArray(d.path) && d.path.join('/') === folder,
      ) ?? null
    );
  }

  #selectionText() {
    const doc = this.#ctx.workbench.active;
    if (!isTextDoc(doc)) return '';
    return doc.editor.getValue().slice(doc.editor.selectionStart(), doc.editor.selectionEnd());
  }

  async findInFilesCmd() {
    const ctx = this.#ctx;
    if (!isNative()) {
      ctx.toast(translate('Find in files needs the desktop app.'), 'error');
      return;
    }
    const init = initialFifValues(storedObject('fif'), this.#selectionText());
    const doc = ctx.workbench.active;
    const ws = ctx.workspace.ws;
    const docHasFile = doc && doc.drive && Array.isArray(doc.path);
    const inWs = ws && docHasFile && doc.drive === ws.drive && ws.path.every((seg, i) => doc.path[i] === seg) && doc.path.length >= ws.path.length;
    const candidates = [
      inWs ? nativePathText(ws.drive, ws.path) : '',
      docHasFile ? nativePathText(doc.drive, doc.path) : '',
      ws ? nativePathText(ws.drive, ws.path) : '',
      init.storedFolder,
    ];
    init.folder = candidates.find((c) => c) ?? '';
    const currentDrive = docHasFile ? doc.drive : 'C';
    const browse = async (typed) => {
      const at = parseNativePath(typed, currentDrive);
      const start = at ? { drive: at.drive, path: at.name ? [...at.path, at.name] : at.path } : undefined;
      const chosen = await fileDialog({ title: translate('Search in this folder'), mode: 'folder', start });
      return chosen ? nativePathText(chosen.vfs.drive, chosen.path) : null;
    };
    const query = await findInFilesDialog(init, browse, this.#fifHistory);
    if (!query || !query.query) return;
    this.#fifHistory = withHistory(this.#fifHistory, query.query);
    setSetting('fifHistory', this.#fifHistory);
    const { replace, ...stored } = query;
    setSetting('fif', stored);

    let folderText = query.folder;
    if (isNetworkPath(folderText)) {
      const found = await ctx.sys.locate(folderText.trim());
      if (found && found.drive && Array.isArray(found.path)) {
        folderText = `${found.drive}:\\` + found.path.map((s) => `${s}\\`).join('');
      }
    }
    const at = parseNativePath(folderText, currentDrive);
    if (!at) {
      ctx.toast(translate('Choose a folder to search in.'), 'error');
      return;
    }
    const segments = at.name ? [...at.path, at.name] : [...at.path];
    await this.runFindInFiles(ctx.documents.nativeFs(at.drive), segments, query, replace);
  }

  async runFindInFiles(fs, segments, query, replacement) {
    const withReplace = replacement !== null && replacement !== undefined;
    const progress = showProgress(withReplace ? translate('Replace in files') : translate('Find in files'));
    const match = matcherPool();
    const scan = createScanPool();
    // A new search ends the one before it, which then shows nothing.
    if (this.#currentSearch) this.#currentSearch.superseded = true;
    const run = (this.#currentSearch = { superseded: false });
    let res;
    try {
      res = await findInFiles(fs, segments, query, {
        cancelled: () => run.superseded || progress.cancelled(),
        progress: (file, done, total) => progress.update({ file, done, total, bytesDone: 0, bytesTotal: 0 }),
        match,
        scan,
      });
    } catch (err) {
      progress.close();
      if (err?.name !== 'CancelError' && !run.superseded) this.#ctx.toast(errorText(err), 'error');
      return;
    } finally {
      match.dispose();
      scan.dispose();
      if (this.#currentSearch === run) this.#currentSearch = null;
    }
    progress.close();
    if (run.superseded) return;
    const where = nativePathText(fs.drive, segments);
    // The folder where a search cut by the cap stopped, as the user reads paths.
    if (res.stoppedIn) res.stoppedAt = nativePathText(fs.drive, res.stoppedIn);
    this.fifFs = fs;
    this.#openDocOfFile = null;
    this.#lastFif = { res, opts: query, replaceWith: withReplace ? replacement : null, where };
    const panel = this.findPanel;
    panel.truncationCap = typeof fs.findCandidates === 'function' ? CANDIDATE_CAP : NAME_SEARCH_CAP;
    if (!withReplace || !res.matches) {
      panel.clearActions();
      panel.show(res, query.query, where);
      panel.focus();
      return;
    }
    panel.show(res, query.query, where, { replace: true });
    panel.onPreview = () => this.#previewFifChanges();
    panel.onReplace = () => this.#replaceChecked();
    if (await this.#confirmReplace(res, query, replacement)) await this.#applyReplace(res, query, replacement);
  }

  #confirmReplace(res, query, replacement) {
    const inTabs = res.files.filter((f) => this.#docForFile(f)).length;
    const lines = [
      translate('Replace {n} matches of "{q}" with "{r}" in {f} files?', {
        n: res.matches,
        q: query.query,
        r: replacement,
        f: res.files.length,
      }),
      inTabs
        ? translatePlural(
            '{n} of them is open in a tab: it is changed there and left unsaved, so you can check it and undo.',
            '{n} of them are open in tabs: they are changed there and left unsaved, so you can check them and undo.',
            inTabs,
          )
        : translate('The files are changed on disk; this cannot be undone.'),
    ];
    return showConfirm(translate('Replace in files'), lines, translate('Replace'), true);
  }

  async #applyReplace(res, query, replacement, checkedOnly = false) {
    const ctx = this.#ctx;
    const fs = this.fifFs;
    if (!fs) return;
    const progress = showProgress(translate('Replace in files'));
    const match = matcherPool(1);
    const ops = {
      read: (path) => fs.readBytes(path),
      write: async (path, bytes, newText) => {
        // The disk version goes into the local history before it is replaced.
        await ctx.history.keepFromDisk(fs, path, 'replace', newText);
        await fs.write(path, bytes);
      },
    };
    const lookup = (file) => {
      const doc = this.#docForFile(file);
      if (!doc) return null;
      return { text: () => doc.editor.getValue(), replace: (text) => doc.editor.replaceAll(text) };
    };
    const keysOf = checkedOnly ? (file) => new Set(file.lines.map((l) => matchKey(l.line, l.col))) : null;
    let summary;
    try {
      summary = await replaceInFiles(
        ops,
        res.files,
        query,
        replacement,
        lookup,
        {
          cancelled: () => progress.cancelled(),
          progress: (file, done, total) => progress.update({ file, done, total, bytesDone: 0, bytesTotal: 0 }),
          match,
        },
        keysOf,
      );
    } finally {
      match.dispose();
      progress.close();
    }
    await ctx['disk-watch'].checkDiskChanges();
    this.#lastFif = null;
    this.findPanel.clearActions();
    this.findPanel.hide();
    const lines = replaceReport(summary);
    if (summary.skipped.length) await showAlert(translate('Replace in files'), lines);
    else ctx.toast(lines.join(' '));
  }

  #checkedFifResult() {
    const last = this.#lastFif;
    if (!last || last.replaceWith === null || last.replaceWith === undefined) return null;
    return this.findPanel.checkedResult(last.res);
  }

  // The checked matches of the last replace search; null when there is none,
  // after saying so when nothing is checked.
  #checkedToReplace() {
    const checked = this.#checkedFifResult();
    if (checked && !checked.files.length) {
      this.#ctx.toast(translate('No matches checked.'));
      return null;
    }
    return checked;
  }

  async #replaceChecked() {
    const last = this.#lastFif;
    const checked = this.#checkedToReplace();
    if (!checked) return;
    if (await this.#confirmReplace(checked, last.opts, last.replaceWith)) await this.#applyReplace(checked, last.opts, last.replaceWith, true);
  }

  /**
   * What the replace of the checked matches will write, line by line: each
   * file's text goes through the same whole-text replacement as the replace.
   */
  async #previewFifChanges() {
    const last = this.#lastFif;
    const checked = this.#checkedToReplace();
    if (!checked) return;
    const match = matcherPool(1);
    const files = [];
    try {
      for (const file of checked.files) {
        const keys = new Set(file.lines.map((l) => matchKey(l.line, l.col)));
        const doc = this.#docForFile(file);
        let text = null;
        try {
          text = doc ? doc.editor.getValue() : decodeBytes(await this.fifFs.readBytes([...file.path, file.name])).text;
        } catch {
          text = null;
        }
        let rows = [];
        if (text !== null) {
          const r = await replaceForQuery(text, last.opts, last.replaceWith, keys, match);
          if (!r.changed) rows = previewRows(text, r.spans, r.text);
        }
        files.push({ title: [...file.path, file.name].join('\\'), count: file.count, rows });
      }
    } catch (err) {
      if (err?.name !== 'CancelError') this.#ctx.toast(errorText(err), 'error');
      return;
    } finally {
      match.dispose();
    }
    await showPreviewDialog(files);
  }

  async findInOpenDocsCmd() {
    const ctx = this.#ctx;
    const docs = ctx.workbench.docs.filter((d) => isTextDoc(d) && !d.isClone);
    if (!docs.length) {
      ctx.toast(translate('No documents open.'));
      return;
    }
    const stored = storedObject('fifOpenDocs');
    const selection = this.#selectionText();
    const query = await findInOpenDocsDialog({
      query: selection && !selection.includes('\n') ? selection : typeof stored.query === 'string' ? stored.query : '',
      caseSensitive: stored.caseSensitive === true,
      wholeWord: stored.wholeWord === true,
      regex: stored.regex === true,
    });
    if (!query || !query.query) return;
    setSetting('fifOpenDocs', {
      query: query.query,
      caseSensitive: query.caseSensitive,
      wholeWord: query.wholeWord,
      regex: query.regex,
    });
    const match = matcherPool(1);
    const map = new Map();
    const res = emptyResult();
    try {
      for (const doc of docs) {
        if (!ctx.workbench.docs.includes(doc)) continue;
        const text = doc.editor.getValue();
        const matches = await match(text, query.query, optionsOf(query));
        if (!matches.length) continue;
        const found = linesOfMatches(text, matches);
        const file = { path: Array.isArray(doc.path) ? [...doc.path] : [], name: doc.name, lines: found.lines, count: found.count };
        res.files.push(file);
        map.set(file, doc);
      }
    } catch (err) {
      if (err?.name !== 'CancelError') ctx.toast(errorText(err), 'error');
      return;
    } finally {
      match.dispose();
    }
    res.matches = res.files.reduce((s, f) => s + f.count, 0);
    this.fifFs = null;
    this.#openDocOfFile = map;
    this.findPanel.clearActions();
    this.findPanel.show(res, query.query, translate('open documents'));
    this.findPanel.focus();
  }

  /** Opens a listed match: its document comes forward with the match selected. */
  async openResult(file, line) {
    const ctx = this.#ctx;
    let doc;
    if (this.#openDocOfFile) {
      doc = this.#openDocOfFile.get(file);
      if (!doc || !ctx.workbench.docs.includes(doc)) return;
    } else {
      doc = this.#docForFile(file);
      if (!doc && this.fifFs) {
        await ctx.opening.openNativeFile(this.fifFs, file.path, file.name);
        doc = this.#docForFile(file);
      }
      if (!doc) return;
    }
    ctx.workbench.activate(doc);
    const ed = doc.editor;
    ed.gotoLine(line.line, line.col + 1);
    const at = ed.selectionStart();
    ed.setSelection(at, at + line.len);
  }

  stepResult(d) {
    const panel = this.findPanel;
    if (!panel.rows.length) {
      this.#ctx.toast(translate('No find in files results yet (Ctrl+Shift+F).'));
      return;
    }
    // Shown first, so that the row stepped to is scrolled into a list that has its height.
    panel.el.hidden = false;
    panel.step(d);
  }

  toggleFindPanel() {
    const panel = this.findPanel;
    if (panel.isOpen()) {
      panel.hide();
      return;
    }
    // Shown again only when the last run was a find in files.
    if (this.fifFs && panel.title.textContent !== '') {
      panel.el.hidden = false;
      panel.focus();
      return;
    }
    this.#ctx.toast(translate('No find in files results yet (Ctrl+Shift+F).'));
  }
}

export const feature = {
  name: 'find-in-files',
  requires: ['disk-watch', 'documents', 'history', 'opening', 'workbench', 'workspace'],
  create: (ctx) => new FindInFiles(ctx),
  // The results panel goes under the views, below the compare bar.
  parts: (fif) => [{ place: 'rows', order: 20, el: fif.findPanel.el }],
  commands: (fif) => ({
    'search.findInFiles': () => fif.findInFilesCmd(),
    'search.findInOpenDocs': () => fif.findInOpenDocsCmd(),
    'search.results': () => fif.toggleFindPanel(),
    'search.nextResult': () => fif.stepResult(1),
    'search.prevResult': () => fif.stepResult(-1),
  }),
};
