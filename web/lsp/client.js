// The language-server client: JSON-RPC requests, answers and notifications
// over a transport that carries whole message texts (the back end does the
// framing), and the transport over the back end's bridge.

import { Channel, invoke, newOp } from '../shell/native.js';
import { completionOptions, initializeParams, syncKindOf } from './protocol.js';

/** Pending requests of a stopped client fail with this sentence. */
export const STOPPED = 'The language server was stopped.';

/** A server that does not answer `initialize` within this time is given up. */
export const INITIALIZE_LIMIT_MS = 60000;

/** The notice the bridge sends when a server's output ends. */
export const EXIT_METHOD = '$/exit';

/** One server process behind the bridge: start, write, stop and its message stream. */
export class NativeLspTransport {
  constructor() {
    this.id = newOp();
    this.onMessageCb = null;
    this.channel = new Channel((text) => {
      if (this.onMessageCb) this.onMessageCb(text);
    });
  }

  async start(cmd, cwd) {
    await invoke('lsp_start', { id: this.id, cmd: [...cmd], cwd: cwd ?? null, out: this.channel });
  }

  write(json) {
    invoke('lsp_write', { id: this.id, json }).catch(() => {});
  }

  stop() {
    invoke('lsp_stop', { id: this.id }).catch(() => {});
  }

  onMessage(callback) {
    this.onMessageCb = typeof callback === 'function' ? callback : null;
  }
}

function rpcError(error) {
  const message = error && typeof error.message === 'string' && error.message ? error.message : 'Request failed';
  const err = new Error(message);
  if (error && error.code !== undefined) err.code = error.code;
  return err;
}

/** The protocol side of one language server. */
export class LspClient {
  /**
   * @param {{start: Function, write: Function, stop: Function, onMessage: Function}} transport
   * @param {{onExit?: Function, onNotification?: Function}} [events]
   */
  constructor(transport, events = {}) {
    this.seq = 1;
    this.pending = new Map();
    this.started = false;
    this.stopped = false;
    this.sync = 1;
    this.capabilities = {};
    this.transport = transport;
    this.events = events || {};
    this.initLimitMs = INITIALIZE_LIMIT_MS;
    transport.onMessage((text) => this.dispatch(text));
  }

  get running() {
    return this.started;
  }

  /** Starts the server and runs the `initialize` handshake. */
  async start(cmd, cwd, rootUri) {
    await this.transport.start(cmd, cwd);
    this.started = true;
    let timer = 0;
    const limit = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error('The language server did not answer in time.')), this.initLimitMs);
    });
    let result;
    try {
      result = await Promise.race([this.request('initialize', initializeParams(rootUri)), limit]);
    } catch (err) {
      // A server that failed its handshake is of no use: it is stopped at once.
      this.stop();
      throw err;
    } finally {
      clearTimeout(timer);
    }
    this.sync = syncKindOf(result);
    this.capabilities = (result && result.capabilities) || {};
    this.notify('initialized', {});
  }

  /** True when the server declared the capability (present, not false, not null). */
  supports(name) {
    const value = this.capabilities ? this.capabilities[name] : undefined;
    return value !== undefined && value !== null && value !== false;
  }

  request(method, params) {
    const id = this.seq;
    this.seq += 1;
    return new Promise((resolve, reject) => {
      if (this.stopped) {
        reject(new Error(STOPPED));
        return;
      }
      this.pending.set(id, { resolve, reject });
      this.send({ jsonrpc: '2.0', id, method, params });
    });
  }

  notify(method, params) {
    this.send({ jsonrpc: '2.0', method, params });
  }

  /** The completion options at a position for the typed prefix; a failed request gives []. */
  async completions(uri, line, character, prefix) {
    try {
      const result = await this.request('textDocument/completion', {
        textDocument: { uri },
        position: { line, character },
      });
      return completionOptions(result, prefix);
    } catch {
      return [];
    }
  }

  /**
   * Ends the client: pending requests fail, the server is stopped and the
   * exit event runs. A client stops once; the bridge's exit notice for a
   * client that was already stopped does nothing.
   */
  stop() {
    if (this.stopped) return;
    this.stopped = true;
    this.started = false;
    const pending = [...this.pending.values()];
    this.pending.clear();
    for (const p of pending) p.reject(new Error(STOPPED));
    try {
      this.transport.stop();
    } catch {
      // the server is going away either way
    }
    if (typeof this.events.onExit === 'function') this.events.onExit(this);
  }

  send(message) {
    try {
      this.transport.write(JSON.stringify(message));
    } catch {
      // write failures are silent; the exit notice tells of a dead server
    }
  }

  /** One message text from the server. */
  dispatch(text) {
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      return;
    }
    if (!msg || typeof msg !== 'object' || Array.isArray(msg)) return;
    const hasId = msg.id !== undefined && msg.id !== null;
    const hasMethod = typeof msg.method === 'string';
    if (hasId && hasMethod) {
      this.send({ jsonrpc: '2.0', id: msg.id, result: answerFor(msg.method, msg.params) });
      return;
    }
    if (hasId) {
      const entry = this.pending.get(msg.id);
      if (!entry) return;
      this.pending.delete(msg.id);
      if (msg.error) entry.reject(rpcError(msg.error));
      else entry.resolve(msg.result === undefined ? null : msg.result);
      return;
    }
    if (!hasMethod) return;
    if (msg.method === EXIT_METHOD) {
      this.stop();
      return;
    }
    if (typeof this.events.onNotification === 'function') this.events.onNotification(msg.method, msg.params);
  }
}

// The client's answers to requests from the server.
function answerFor(method, params) {
  switch (method) {
    case 'workspace/configuration':
      return params && Array.isArray(params.items) ? params.items.map(() => null) : [];
    case 'workspace/workspaceFolders':
      return null;
    case 'workspace/applyEdit':
      return { applied: false };
    default:
      return null;
  }
}
