// EditorConfig for documents: the .editorconfig files above a document are
// read (documents restored together share the reads), their properties shape
// the editor and the save, and the status bar names them.

import { translate } from '../i18n/index.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier } from '../shell/setting-table.js';
import { decodeBytes } from '../encodings/encoding.js';
import {
  EC_MAX_BYTES,
  EC_MAX_FOLDERS,
  applyEditorConfigCleanup,
  describeEditorConfig,
  editorConfigOptions,
  parseEditorConfig,
  resolveEditorConfig,
} from './editorconfig.js';
import { createEcMatcher } from './ec-match.js';

/**
 * Where an offset of `text` lands once `applyEditorConfigCleanup` removed the
 * blanks at the line ends: a caret inside removed blanks goes to the line end.
 */
export function cleanedOffset(text, offset, options) {
  if (!options?.trimTrailing) return offset;
  let removed = 0;
  let start = 0;
  for (;;) {
    let end = text.indexOf('\n', start);
    if (end < 0) end = text.length;
    let t = end;
    while (t > start && (text[t - 1] === ' ' || text[t - 1] === '\t')) t--;
    if (offset <= end) return offset - removed - Math.max(0, offset - t);
    removed += end - t;
    if (end >= text.length) return offset - removed;
    start = end + 1;
  }
}

/** The folders searched for a document: its own, then at most 31 above it. */
export function editorConfigFolders(folder) {
  const n = folder.length;
  const up = Math.min(n, EC_MAX_FOLDERS - 1);
  const out = [];
  for (let k = 0; k <= up; k++) out.push(folder.slice(0, n - k));
  return out;
}

/** The .editorconfig files of the documents: read, matched and put on the documents. */
class EditorConfig {
  #ctx;
  // folder key -> the read of its .editorconfig, shared while a batch is open
  #batch = null;
  // the worker that matches the files' globs, made at the first need
  #matcher = null;

  constructor(ctx) {
    this.#ctx = ctx;
    /** Whether .editorconfig files are used; read at each load. */
    this.ecOn = readSetting('editorConfig');
  }

  /**
   * From now until `endSharedReads`, documents loaded together read each
   * folder's .editorconfig once (a restore of many tabs).
   */
  startSharedReads() {
    this.#batch = new Map();
  }

  endSharedReads() {
    this.#batch = null;
  }

  /** The parsed .editorconfig of a folder, or null (missing, too large, unreadable). */
  #editorConfigIn(fs, drive, folder) {
    const key = `${drive}|${folder.join('/')}`;
    const cached = this.#batch?.get(key);
    if (cached) return cached;
    const read = (async () => {
      try {
        const path = [...folder, '.editorconfig'];
        if (typeof fs.stat === 'function') {
          const entry = await fs.stat(path);
          if (!entry || entry.isDir || entry.size > EC_MAX_BYTES) return null;
        }
        const bytes = await fs.readBytes(path);
        if (!bytes || bytes.length > EC_MAX_BYTES) return null;
        return parseEditorConfig(decodeBytes(bytes).text);
      } catch {
        return null;
      }
    })();
    if (this.#batch) this.#batch.set(key, read);
    return read;
  }

  async loadEditorConfig(doc) {
    let props = new Map();
    const twin = doc.isClone ? this.#ctx.panes.twinOf(doc) : null;
    if (this.ecOn && doc.vfs && Array.isArray(doc.path) && !twin) {
      const folders = editorConfigFolders(doc.path);
      const files = await Promise.all(folders.map((f) => this.#editorConfigIn(doc.vfs, doc.drive, f)));
      const list = [];
      for (let k = 0; k < files.length; k++) {
        const file = files[k];
        if (!file) continue;
        list.push({ file, rel: [...doc.path.slice(doc.path.length - k), doc.name].join('/') });
        if (file.root) break;
      }
      props = list.length ? await this.#resolveProps(list) : new Map();
    }
    if (!this.#ctx.workbench.docs.includes(doc) && this.#ctx.workbench.docs.length) return;
    for (const target of [doc, this.#ctx.panes.twinOf(doc)]) {
      if (!target) continue;
      target.ecProps = props;
      const ec = editorConfigOptions(props);
      if (ec) target.ec = ec;
      else delete target.ec;
      // The tab width and indent style follow the document's options.
      this.#ctx.emit('apply-prefs', target);
    }
    const active = this.#ctx.workbench.active;
    if (active && (active === doc || active === this.#ctx.panes.twinOf(doc)) && active.editor && !active.viewer && !active.hex) {
      this.#ctx.emit('status-changed', active.editor.status());
    }
  }

  /**
   * The properties for a document from its files. Each file's globs are
   * matched in a worker under a time budget; a file past it is left out.
   */
  async #resolveProps(list) {
    if (!this.#matcher) this.#matcher = createEcMatcher();
    const usable = [];
    const answers = new Map();
    for (const entry of list) {
      const got = await this.#matcher.match(
        entry.file.sections.map((s) => s.glob),
        entry.rel,
      );
      if (!got) continue;
      usable.push(entry);
      answers.set(entry, got);
    }
    // The answers stand in for the matcher: section i of file f matched or not.
    const looked = new Map(usable.map((e) => [e, 0]));
    let current = null;
    const resolved = resolveEditorConfig(
      usable.map((e) => ({ file: e.file, rel: e })),
      (glob, entry) => {
        if (current !== entry) {
          current = entry;
          looked.set(entry, 0);
        }
        const i = looked.get(entry);
        looked.set(entry, i + 1);
        return !!answers.get(entry)[i];
      },
    );
    return resolved;
  }

  /**
   * The clean-ups before a save's text is taken. An autosave leaves the text
   * alone (cleaning while the user types would eat the blank just typed);
   * the next interactive save cleans. The line end applies to both.
   */
  applyEditorConfigOnSave(doc, autosave) {
    const ec = doc.ec;
    if (!ec) return;
    if (!autosave && (ec.trimTrailing || ec.finalNewline)) {
      const ed = doc.editor;
      const text = ed.getValue();
      const cleaned = applyEditorConfigCleanup(text, ec);
      if (cleaned !== text) {
        const from = cleanedOffset(text, ed.selectionStart(), ec);
        const to = cleanedOffset(text, ed.selectionEnd(), ec);
        ed.replaceAll(cleaned);
        ed.setSelection(from, to);
      }
    }
    if (ec.eol) doc.eol = ec.eol;
  }

  /** A saved .editorconfig: every document takes its settings again. */
  reloadAfterSave(doc) {
    if (doc.name !== '.editorconfig') return;
    for (const d of [...this.#ctx.workbench.docs]) if (!d.viewer && !d.hex) this.loadEditorConfig(d).catch(() => {});
  }

  describeEditorConfig(props) {
    return props instanceof Map ? describeEditorConfig(props) : '';
  }

  async toggleEditorConfig() {
    this.ecOn = !this.ecOn;
    setSetting('editorConfig', this.ecOn);
    for (const doc of [...this.#ctx.workbench.docs]) {
      if (doc.viewer || doc.hex) continue;
      await this.loadEditorConfig(doc);
    }
    this.#ctx.toast(this.ecOn ? translate('.editorconfig files are used') : translate('.editorconfig files are ignored'));
  }
}

export const feature = {
  name: 'editorconfig',
  requires: ['panes', 'workbench'],
  create: (ctx) => new EditorConfig(ctx),
  settings: (ec) => ({
    editorConfig: flagApplier(
      () => ec.ecOn,
      () => ec.toggleEditorConfig(),
    ),
  }),
  listeners: (ec) => ({
    'doc-opened': (doc) => {
      ec.loadEditorConfig(doc).catch(() => {});
    },
    saved: (doc) => ec.reloadAfterSave(doc),
  }),
  commands: (ec) => ({
    'editorconfig.toggle': () => ec.toggleEditorConfig(),
  }),
};
