// The user's tools: each tool is a command in the Tools menu that runs a
// command line or opens a terminal in a folder of the active document. The
// back end starts the program detached; the page fills in the variables.

import { translate } from '../i18n/index.js';
import { getSetting, setSetting } from '../shell/settings.js';
import { isNative, nativeInfo } from '../shell/native.js';
import { errorText } from '../shell/errors.js';
import { NativeFS } from '../documents/native-fs.js';
import { wordRangeAt } from './spell.js';
import { defaultTools, expandToolVariables, loadToolList, nextToolId, toolCommandLine, toolNeedsFile } from './tools.js';

const dialogs = () => import('./tool-dialogs.js');

// A file the back end can run things beside: a native file system and a folder.
function hasDiskFile(doc) {
  return !!(doc && doc.vfs instanceof NativeFS && Array.isArray(doc.path) && !doc.temp);
}

function lastEntry() {
  const last = getSetting('tools.last');
  return last && typeof last === 'object' && !Array.isArray(last) ? last : {};
}

/** The user's tools and the commands that run them. */
class Tools {
  #ctx;
  #tools = [];

  constructor(ctx) {
    this.#ctx = ctx;
    this.#tools = this.toolList(this.loadTools());
  }

  /** The tool list in force. */
  get tools() {
    return this.#tools;
  }

  /** The user's tool list, or the examples of the platform. */
  loadTools() {
    return loadToolList(getSetting('tools')) ?? defaultTools(this.#ctx.platform());
  }

  // A loader that answers nothing keeps the list already in force.
  toolList(list) {
    return Array.isArray(list) ? list : this.#tools;
  }

  /** Replaces the tool list and rebuilds the command table; `store` writes it. */
  setTools(tools, store = true) {
    this.#tools = Array.isArray(tools) ? tools : [];
    if (store) setSetting('tools', this.#tools);
    this.#ctx.emit('tools-changed');
  }

  /** One Tools-menu command per tool. */
  toolCommands() {
    return this.#tools.map((tool) => ({
      id: `tool.${tool.id}`,
      title: tool.name,
      keys: tool.keys ? [tool.keys] : [],
      run: () => this.runTool(tool),
    }));
  }

  /** What the variables of a tool stand for in a document. */
  async toolContext(doc) {
    const ed = doc?.editor;
    const text = ed ? ed.getValue() : '';
    const from = ed ? ed.selectionStart() : 0;
    const to = ed ? ed.selectionEnd() : 0;
    const at = ed ? ed.lineColOf(from) : { line: 0, col: 0 };
    const range = wordRangeAt(text, from);
    let fullPath = '';
    let dir = '';
    if (hasDiskFile(doc) && isNative()) {
      try {
        fullPath = String(await doc.vfs.absPath([...doc.path, doc.name]));
        dir = String(await doc.vfs.absPath([...doc.path]));
      } catch {
        fullPath = '';
        dir = '';
      }
    }
    return {
      fullPath,
      dir,
      fileName: hasDiskFile(doc) ? doc.name : '',
      line: at.line + 1,
      col: at.col + 1,
      selection: text.slice(from, to),
      word: range ? text.slice(range.from, range.to) : '',
      home: nativeInfo()?.home ?? '',
    };
  }

  /** What the tool dialogs need to know of the editor. */
  async toolEnv(extra = {}) {
    const ctx = await this.toolContext(this.#ctx.workbench.active);
    return {
      platform: this.#ctx.platform(),
      ctx,
      keyOwner: (combo, toolId) => {
        const id = this.#ctx.commands.keymap?.commandFor(combo);
        if (!id || id === `tool.${toolId}`) return '';
        return this.#ctx.commands.cmdById?.get(id)?.title ?? id;
      },
      ...extra,
    };
  }

  /** The folder a tool runs in, as {drive, path}, or null when none is found. */
  async toolFolder(tool, ctx, doc) {
    const text = expandToolVariables(tool.dir, ctx).trim();
    if (text) return (await this.#ctx.sys.locate(text)) ?? null;
    if (hasDiskFile(doc)) return { drive: doc.vfs.drive, path: [...doc.path] };
    if (ctx.home) return (await this.#ctx.sys.locate(ctx.home)) ?? null;
    return null;
  }

  /** Saves every dirty document with a file on disk; false as soon as one fails. */
  async saveFilesForTool() {
    for (const doc of [...this.#ctx.workbench.docs]) {
      if (!doc.dirty || !hasDiskFile(doc)) continue;
      if (doc.isClone && this.#ctx.panes.twinOf(doc)) continue;
      if (!(await this.#ctx.saving.saveDoc(doc))) return false;
    }
    return true;
  }

  async runTool(tool) {
    if (!isNative()) {
      this.#ctx.toast(translate('Tools start programs: that needs the desktop app.'), 'error');
      return false;
    }
    const doc = this.#ctx.workbench.active;
    if (toolNeedsFile(tool) && !hasDiskFile(doc)) {
      const name = tool.name || translate('This command');
      this.#ctx.toast(translate('"{name}" needs a file saved on disk: save this tab first.', { name }), 'error');
      return false;
    }
    if (tool.save === 'file' && hasDiskFile(doc) && doc.dirty) {
      if (!(await this.#ctx.saving.saveDoc(doc))) return false;
    } else if (tool.save === 'all' && !(await this.saveFilesForTool())) {
      return false;
    }
    const ctx = await this.toolContext(this.#ctx.workbench.active);
    const folder = await this.toolFolder(tool, ctx, this.#ctx.workbench.active);
    if (!folder) {
      const dir = expandToolVariables(tool.dir, ctx).trim() || ctx.home;
      this.#ctx.toast(translate('The working folder "{dir}" was not found.', { dir }), 'error');
      return false;
    }
    let line = '';
    try {
      // A value the line cannot hold safely stops the tool here, with why.
      if (!tool.terminal) line = toolCommandLine(tool, ctx, this.#ctx.platform());
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
      return false;
    }
    const fs = this.#ctx.sys.fs(folder.drive);
    try {
      if (tool.terminal) await fs.terminal(folder.path);
      else await fs.run(folder.path, line);
    } catch (err) {
      this.#ctx.toast(errorText(err), 'error');
      return false;
    }
    const name = tool.name || line;
    this.#ctx.toast(translate('Started: {name}', { name }));
    return true;
  }

  /** "Run a command...": a one-off line, which can be kept as a tool. */
  async runAdhoc() {
    const last = lastEntry();
    const tool = {
      id: 'run',
      name: '',
      command: typeof last.command === 'string' ? last.command : '',
      dir: typeof last.dir === 'string' ? last.dir : '',
      save: last.save === 'file' || last.save === 'all' ? last.save : 'none',
      keepOpen: last.keepOpen !== false,
      keys: '',
    };
    const { editToolDialog } = await dialogs();
    const env = await this.toolEnv();
    const answer = await editToolDialog(tool, this.#tools, env, 'adhoc');
    if (!answer) return;
    const chosen = answer.tool;
    setSetting('tools.last', { command: chosen.command, dir: chosen.dir, save: chosen.save, keepOpen: chosen.keepOpen });
    if (answer.action === 'run') {
      await this.runTool({ ...chosen, name: '' });
      return;
    }
    if (answer.action !== 'saveAs') return;
    const fresh = { ...chosen, id: nextToolId(this.#tools), name: '' };
    const saved = await editToolDialog(fresh, this.#tools, env, 'new');
    if (!saved) return;
    this.setTools([...this.#tools, saved.tool]);
    this.#ctx.toast(translate('"{name}" is in the Tools menu.', { name: saved.tool.name }));
  }

  async manageTools() {
    const { manageToolsDialog } = await dialogs();
    const env = await this.toolEnv({ saveList: (list) => this.setTools(list) });
    const id = await manageToolsDialog(this.#tools, env);
    const tool = id ? this.#tools.find((t) => t.id === id) : null;
    if (tool) await this.runTool(tool);
  }
}

export const feature = {
  name: 'tools',
  requires: ['commands', 'panes', 'saving', 'workbench'],
  create: (ctx) => new Tools(ctx),
  // The examples depend on the platform, which the back end names at start.
  start: (tools) => ({ native: () => tools.setTools(tools.toolList(tools.loadTools()), false) }),
  commands: (tools) => ({
    'tools.run': () => tools.runAdhoc(),
    'tools.manage': () => tools.manageTools(),
  }),
  userCommands: (tools) => tools.toolCommands(),
};
