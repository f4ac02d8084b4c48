// The language-server feature: one client per language,
// the open documents kept in sync with it, and completion, hover,
// diagnostics, go to definition, rename and formatting through it.

import { translate, translatePlural } from '../i18n/index.js';
import { readSetting, setSetting } from '../shell/settings.js';
import { flagApplier } from '../shell/setting-table.js';
import { promptText } from '../shell/dialogs.js';
import { languageById } from '../editor/languages.js';
import { LspClient, NativeLspTransport } from './client.js';
import {
  applyTextEdits,
  definitionTarget,
  diagnosticsFor,
  fileUriToPath,
  hoverText,
  lspServerFor,
  pathToFileUri,
  sameUri,
  wordEnd,
  wordStart,
  workspaceEdits,
  WORD_ONLY,
} from './protocol.js';

/** Pending edits are sent this long after the last change. */
export const FLUSH_MS = 250;

const WORD_BEFORE = /[\p{L}\p{N}_$]+/u;

const isViewer = (doc) => !!(doc && (doc.viewer || doc.hex));

function languageName(id) {
  return translate(languageById(id).name);
}

function errorMessage(err) {
  if (err && typeof err.message === 'string') return err.message;
  return String(err ?? '');
}

/** One language-server client per language, and the documents kept in sync with it. */
class Lsp {
  #ctx;
  #on = readSetting('lspOn');
  #starting = new Map();
  /** The running clients by language; tests look at them. */
  lspClients = new Map();
  /** Per document: what its server has of it; tests look at it. */
  lspDocState = new Map();
  /** Per document: the URI its server knows it by. */
  lspUris = new Map();
  /** Makes the channel to a server; a test puts a stand-in there. */
  lspTransport = () => new NativeLspTransport();

  constructor(ctx) {
    this.#ctx = ctx;
    ctx.addSettings({
      lspOn: flagApplier(
        () => this.#on,
        () => this.toggleLsp(),
      ),
    });
  }

  /** Whether the language servers are on. */
  get lspOn() {
    return this.#on;
  }

  /** Turns the language servers on or off for every document. */
  toggleLsp() {
    this.#on = !this.#on;
    setSetting('lspOn', this.#on);
    if (!this.#on) this.stopLspClients();
    for (const doc of [...this.#ctx.workbench.docs]) this.syncLspSource(doc);
    this.#ctx.toast(this.#on ? translate('Language server on') : translate('Language server off'));
  }

  // Stops every client on purpose: none of them is registered when it
  // stops, so none reports that its server exited.
  stopLspClients() {
    const clients = [...this.lspClients.values()];
    this.lspClients.clear();
    this.#starting.clear();
    for (const client of clients) client.stop();
  }

  /** Points a document's completion, hover and change list at its language's server, or clears them. */
  syncLspSource(doc) {
    const ed = doc && doc.editor;
    if (!ed) return;
    if (!this.#on || isViewer(doc) || doc.temp || !lspServerFor(doc.language)) {
      ed.setLspSource?.(null);
      ed.setHoverSource?.(null);
      if ('onDocChanges' in ed) ed.onDocChanges = null;
      this.lspForget(doc);
      return;
    }
    ed.setLspSource?.(this.lspSource(doc));
    ed.setHoverSource?.((offset) => this.lspHover(doc, offset));
    if ('onDocChanges' in ed) ed.onDocChanges = (changes) => this.lspQueue(doc, changes);
    const client = this.lspClientFor(doc);
    if (client) this.ensureLspSync(doc, client).catch(() => {});
  }

  /** Lets a document go: didClose while its server runs, its state, URI and diagnostics dropped. */
  lspForget(doc) {
    const state = this.lspDocState.get(doc.id);
    const uri = this.lspUris.get(doc.id);
    if (state) {
      if (state.opened && uri && state.client.running) {
        state.client.notify('textDocument/didClose', { textDocument: { uri } });
      }
      clearTimeout(state.timer);
    }
    this.lspDocState.delete(doc.id);
    this.lspUris.delete(doc.id);
    try {
      if (state) doc.editor?.setDiagnostics?.([]);
    } catch {
      // the engine is already gone (a closed document)
    }
  }

  /** The running client of a document's language, or null; starts one when none runs or starts. */
  lspClientFor(doc) {
    if (!this.#on || !doc || isViewer(doc) || !doc.vfs) return null;
    const server = lspServerFor(doc.language);
    if (!server) return null;
    const language = doc.language;
    const running = this.lspClients.get(language);
    if (running && running.running) return running;
    if (!this.#starting.has(language)) {
      const starting = this.startLsp(doc, server);
      this.#starting.set(language, starting);
      starting.then(
        (client) => {
          if (!this.#on || this.lspClients.get(language) !== client) return;
          for (const other of this.#ctx.workbench.docs) {
            if (other.language !== language || isViewer(other) || other.temp) continue;
            if (this.lspDocState.get(other.id)?.client === client) continue;
            this.ensureLspSync(other, client).catch(() => {});
          }
        },
        () => {},
      );
    }
    return null;
  }

  /** Starts the server of a document's language; answers the registered client. */
  async startLsp(doc, server) {
    const language = doc.language;
    let starting = null;
    try {
      // The caller files this start under the language before it goes on.
      await null;
      let cwd = null;
      if (doc.vfs && Array.isArray(doc.path)) {
        try {
          cwd = String(await doc.vfs.absPath([...doc.path]));
        } catch {
          cwd = null;
        }
      }
      const client = new LspClient(this.lspTransport(), {
        onExit: (stopped) => {
          const registered = this.lspClients.get(language) === stopped;
          if (registered) this.lspClients.delete(language);
          for (const other of [...this.#ctx.workbench.docs]) {
            if (this.lspDocState.get(other.id)?.client === stopped) this.lspForget(other);
          }
          // A client stopped on purpose was taken out of the table first.
          if (registered) this.#ctx.toast(translate('The language server for {language} exited.', { language: languageName(language) }));
        },
        onNotification: (method, params) => {
          if (method === 'textDocument/publishDiagnostics') this.lspDiagnostics(params);
        },
      });
      starting = this.#starting.get(language);
      await client.start(server.cmd, cwd, cwd ? pathToFileUri(cwd) : null);
      // Turned off (or restarted) meanwhile: this server is no longer wanted.
      if (!this.#on || (this.#starting.get(language) ?? null) !== starting) {
        client.stop();
        throw new Error(translate('The language server was stopped.'));
      }
      this.lspClients.set(language, client);
      return client;
    } catch (err) {
      if (this.#on && (this.#starting.get(language) ?? null) === starting) {
        this.#ctx.toast(
          translate('Cannot start the language server for {language}: {error}', {
            language: languageName(language),
            error: translate(errorMessage(err)),
          }),
          'error',
        );
      }
      throw err;
    } finally {
      if ((this.#starting.get(language) ?? null) === starting) this.#starting.delete(language);
    }
  }

  /** The document's URI, kept for its lifetime: its file's "file:" URI, else "untitled:" and its name. */
  async lspUri(doc) {
    const known = this.lspUris.get(doc.id);
    if (known) return known;
    let uri = 'untitled:' + doc.name;
    if (doc.vfs && Array.isArray(doc.path)) {
      try {
        uri = pathToFileUri(String(await doc.vfs.absPath([...doc.path, doc.name])));
      } catch {
        // the untitled form stays
      }
    }
    if (!this.lspUris.has(doc.id)) this.lspUris.set(doc.id, uri);
    return this.lspUris.get(doc.id);
  }

  /** The engine's change list: queued for the next flush, or the whole text marked for it. */
  lspQueue(doc, changes) {
    const state = this.lspDocState.get(doc.id);
    if (!state || !state.opened) return;
    if (!changes || state.client.sync !== 2) state.full = true;
    else state.pending.push(...changes);
    clearTimeout(state.timer);
    state.timer = setTimeout(() => this.lspFlush(doc), FLUSH_MS);
  }

  /** Sends the queued changes (or the whole text) as one didChange. */
  lspFlush(doc) {
    const state = this.lspDocState.get(doc.id);
    if (!state || !state.opened || !(state.full || state.pending.length)) return;
    clearTimeout(state.timer);
    state.timer = 0;
    if (state.client.sync === 0) {
      state.full = false;
      state.pending = [];
      return;
    }
    const uri = this.lspUris.get(doc.id);
    state.version += 1;
    const contentChanges = state.full ? [{ text: doc.editor.getValue() }] : state.pending;
    state.full = false;
    state.pending = [];
    state.client.notify('textDocument/didChange', { textDocument: { uri, version: state.version }, contentChanges });
  }

  /** Opens the document at the client (didOpen), or sends what is queued when it is open there. */
  async ensureLspSync(doc, client) {
    const server = lspServerFor(doc.language);
    // A clone shows its twin's text, which the server already has.
    if (!server || doc.isClone) return;
    const state = this.lspDocState.get(doc.id);
    if (state && state.client === client && state.opened) {
      this.lspFlush(doc);
      return;
    }
    // Another language's client had it: it closes there first.
    if (state && state.client !== client) this.lspForget(doc);
    const uri = await this.lspUri(doc);
    // A newer sync (or a forget) came in while the URI was looked up, or
    // the document closed. (A document being opened is listed by now.)
    if (this.lspUris.get(doc.id) !== uri || !this.#ctx.workbench.docs.includes(doc) || !client.running) return;
    const now = this.lspDocState.get(doc.id);
    if (now && now.client === client && now.opened) {
      this.lspFlush(doc);
      return;
    }
    if (now) this.lspForget(doc);
    this.lspUris.set(doc.id, uri);
    this.lspDocState.set(doc.id, { client, opened: true, version: 1, pending: [], full: false, timer: 0 });
    client.notify('textDocument/didOpen', {
      textDocument: { uri, languageId: server.languageId, version: 1, text: doc.editor.getValue() },
    });
  }

  /** A server's diagnostics into every open document of that URI. */
  lspDiagnostics(params) {
    if (!params || typeof params.uri !== 'string' || !Array.isArray(params.diagnostics)) return;
    for (const doc of this.#ctx.workbench.docs) {
      const ed = doc.editor;
      if (!ed || typeof ed.setDiagnostics !== 'function' || typeof ed.offsetOf !== 'function') continue;
      const uri = this.lspUris.get(doc.id);
      if (!uri || !sameUri(uri, params.uri)) continue;
      ed.setDiagnostics(diagnosticsFor(params.diagnostics, (line, ch) => ed.offsetOf(line, ch)));
    }
  }

  /** The hover text at an offset of a document, or null. */
  async lspHover(doc, offset) {
    const client = this.lspClientFor(doc);
    const ed = doc.editor;
    if (!client || !client.supports('hoverProvider') || typeof ed?.positionOf !== 'function') return null;
    try {
      await this.ensureLspSync(doc, client);
      const uri = await this.lspUri(doc);
      const result = await client.request('textDocument/hover', { textDocument: { uri }, position: ed.positionOf(offset) });
      return hoverText(result);
    } catch {
      return null;
    }
  }

  /** The active document with its client and URI when the client can do `capability`, else a toast and null. */
  async lspReady(capability) {
    const doc = this.#ctx.workbench.active;
    if (!this.#on) {
      this.#ctx.toast(translate('Turn the language server on first (Config > Settings).'), 'error');
      return null;
    }
    // Positions come from the CodeMirror engine; the classic engine has none.
    if (!doc || typeof doc.editor?.positionOf !== 'function') return null;
    const language = languageName(doc.language);
    let client = this.lspClientFor(doc);
    if (!client && this.#starting.has(doc.language)) {
      client = await this.#starting.get(doc.language).catch(() => null);
    }
    if (!client || !client.running) {
      this.#ctx.toast(translate('No language server for {language}.', { language }), 'error');
      return null;
    }
    if (!client.supports(capability)) {
      this.#ctx.toast(translate('The language server for {language} cannot do this.', { language }), 'error');
      return null;
    }
    await this.ensureLspSync(doc, client);
    const uri = await this.lspUri(doc);
    return { doc, client, uri };
  }

  /** Jumps to the definition of the symbol at the selection start. */
  async lspDefinition() {
    const ready = await this.lspReady('definitionProvider');
    if (!ready) return;
    const { doc, client, uri } = ready;
    const ed = doc.editor;
    let result = null;
    try {
      result = await client.request('textDocument/definition', {
        textDocument: { uri },
        position: ed.positionOf(ed.selectionStart()),
      });
    } catch {
      result = null;
    }
    const target = definitionTarget(result);
    if (!target) {
      this.#ctx.toast(translate('No definition found.'));
      return;
    }
    const line = target.line + 1;
    const col = target.character + 1;
    if (sameUri(target.uri, uri)) {
      ed.gotoLine(line, col);
      return;
    }
    const path = fileUriToPath(target.uri);
    const opened = path !== null && (await this.#ctx.opening.openAbsolutePath(path, undefined, line, col));
    if (!opened) this.#ctx.toast(translate('Cannot open {name}.', { name: target.uri }), 'error');
  }

  /** Renames the symbol at the caret in every file the server names; nothing is saved. */
  async lspRename() {
    const ready = await this.lspReady('renameProvider');
    if (!ready) return;
    const { doc, client, uri } = ready;
    const ed = doc.editor;
    const text = ed.getValue();
    const caret = ed.selectionStart();
    const word = text.slice(wordStart(text, caret), wordEnd(text, caret));
    const name = await promptText(translate('Rename symbol'), translate('New name:'), word);
    if (name === null || name === undefined || name === word) return;
    let edit;
    try {
      edit = await client.request('textDocument/rename', {
        textDocument: { uri },
        position: ed.positionOf(caret),
        newName: name,
      });
    } catch (err) {
      this.#ctx.toast(errorMessage(err), 'error');
      return;
    }
    const byUri = workspaceEdits(edit);
    if (!byUri.size) {
      this.#ctx.toast(translate('Nothing to rename here.'));
      return;
    }
    let files = 0;
    let changes = 0;
    for (const [target, edits] of byUri) {
      let other = this.#ctx.workbench.docs.find((d) => sameUri(this.lspUris.get(d.id), target)) ?? null;
      if (!other) {
        const path = fileUriToPath(target);
        if (path === null) continue;
        if (!(await this.#ctx.opening.openAbsolutePath(path))) continue;
        other = this.#ctx.workbench.active;
      }
      if (!other || isViewer(other) || !other.editor) continue;
      const before = other.editor.getValue();
      const after = applyTextEdits(before, edits);
      if (after === before) continue;
      other.editor.replaceAll(after);
      this.#ctx.documents.computeDirty(other);
      files += 1;
      changes += edits.length;
    }
    if (this.#ctx.workbench.docs.includes(doc)) this.#ctx.workbench.activate(doc);
    this.#ctx.workbench.renderTabs();
    this.#ctx.toast(
      translatePlural('{n} change in {files} file(s): review and save.', '{n} changes in {files} file(s): review and save.', changes, {
        files,
      }),
    );
  }

  /** Formats the active document through its server; true when the server formatted it. */
  async lspFormat() {
    const ready = await this.lspReady('documentFormattingProvider');
    if (!ready) return false;
    const { doc, client, uri } = ready;
    let edits;
    try {
      edits = await client.request('textDocument/formatting', {
        textDocument: { uri },
        options: { tabSize: this.#ctx['view-options'].tabWidth, insertSpaces: !!this.#ctx['view-options'].insertSpaces },
      });
    } catch {
      return false;
    }
    if (!Array.isArray(edits) || !edits.length) return false;
    const before = doc.editor.getValue();
    const after = applyTextEdits(before, edits);
    if (after !== before) {
      doc.editor.replaceAll(after);
      this.#ctx.documents.computeDirty(doc);
      this.#ctx.workbench.renderTabs();
    }
    return true;
  }

  dispose() {
    this.stopLspClients();
  }

  /** The completion source of a document for the engine. */
  lspSource(doc) {
    return async (context) => {
      const client = this.lspClientFor(doc);
      if (!client) return null;
      const word = context.matchBefore(WORD_BEFORE);
      if (!word && !context.explicit) return null;
      const from = word ? word.from : context.pos;
      const prefix = context.state.sliceDoc(from, context.pos);
      try {
        await this.ensureLspSync(doc, client);
        const uri = await this.lspUri(doc);
        const pos = doc.editor.positionOf(context.pos);
        const options = await client.completions(uri, pos.line, pos.character, prefix);
        if (!options.length) return null;
        return { from, options, validFor: WORD_ONLY };
      } catch {
        return null;
      }
    };
  }
}

export const feature = {
  name: 'lsp',
  requires: ['documents', 'opening', 'view-options', 'workbench'],
  create: (ctx) => new Lsp(ctx),
  commands: (lsp) => ({
    'editor.lsp': () => lsp.toggleLsp(),
    'lsp.definition': () => lsp.lspDefinition(),
    'lsp.rename': () => lsp.lspRename(),
  }),
  listeners: (lsp) => ({
    // A closed document is closed at its server too, so a reopen opens it once.
    'doc-closed': (doc) => lsp.lspForget(doc),
    'language-applied': (doc) => lsp.syncLspSource(doc),
    // Saved under a new name: closed under the old URI, opened under the new one.
    'file-target': (doc) => {
      lsp.lspForget(doc);
      lsp.syncLspSource(doc);
    },
  }),
};
