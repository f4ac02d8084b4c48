// Stand-ins for the browser tests of documents and tabs, run inside the page
// before its scripts: a desktop bridge over an in-memory drive "C" (so the
// file dialog, opening and saving run their desktop paths), and a plain
// text engine for pages whose controller has no editor engine of its own.

/** Init script: a fake `window.__TORVANE__` over an in-memory file tree. */
export function fakeDesktop() {
  const files = new Map(); // "a/b.txt" -> {bytes, mtime}
  const dirs = new Set(['']);
  const calls = [];
  const listeners = new Map();
  const keyOf = (path) => path.join('/');
  const parentOf = (key) => key.split('/').slice(0, -1).join('/');
  const readOnly = new Set();
  let clock = 1_700_000_000_000;
  const put = (key, bytes, mtime) => {
    let p = parentOf(key);
    while (!dirs.has(p)) {
      dirs.add(p);
      p = parentOf(p);
    }
    files.set(key, { bytes, mtime: mtime ?? (clock += 1000) });
  };
  const parts = new Map(); // tag -> {key, chunks}
  const answer = {
    fs_info: () => ({ platform: 'linux', portable: false, home: '/root', drives: [{ id: 'C', label: '', kind: 'system', root: '/' }] }),
    fs_list: ({ path }) => {
      const key = keyOf(path);
      if (!dirs.has(key)) throw 'Not found';
      const out = [];
      const prefix = key ? key + '/' : '';
      for (const d of dirs) if (d && parentOf(d) === key) out.push({ name: d.slice(prefix.length), isDir: true, size: 0, mtime: 0 });
      for (const [f, v] of files) if (parentOf(f) === key) out.push({ name: f.slice(prefix.length), isDir: false, size: v.bytes.length, mtime: v.mtime });
      return out;
    },
    fs_stat: ({ path }) => {
      const key = keyOf(path);
      if (files.has(key)) return { name: path[path.length - 1], isDir: false, size: files.get(key).bytes.length, mtime: files.get(key).mtime };
      if (dirs.has(key)) return { name: path[path.length - 1] || '', isDir: true, size: 0, mtime: 0 };
      return null;
    },
    fs_read: ({ path }) => {
      const f = files.get(keyOf(path));
      if (!f) throw 'Not found';
      return f.bytes.slice().buffer;
    },
    fs_read_range: ({ path, offset, len }) => {
      const f = files.get(keyOf(path));
      if (!f) throw 'Not found';
      return f.bytes.slice(offset, offset + len).buffer;
    },
    fs_abort_write: ({ tag }) => {
      parts.delete(tag);
      return null;
    },
    // A share served as drive N; the one tree stands for every drive.
    fs_locate: ({ paths }) =>
      paths.map((p) => {
        if (/^[\\/]{2}srv[\\/]share/i.test(p))
          return {
            drive: 'N',
            path: p
              .split(/[\\/]+/)
              .filter(Boolean)
              .slice(2),
          };
        return p.startsWith('/') ? { drive: 'C', path: p.split('/').filter(Boolean) } : null;
      }),
    cli_args: () => [],
  };
  const bridge = {
    invoke(cmd, args, options) {
      if (cmd === 'fs_write') {
        const hdr = JSON.parse(decodeURIComponent(options.headers['x-qm']));
        calls.push({ cmd, hdr });
        const key = keyOf(hdr.path);
        if (readOnly.has(parentOf(key))) return Promise.reject('Access denied');
        const part = hdr.append ? parts.get(hdr.tag) : { key, chunks: [] };
        part.chunks.push(new Uint8Array(args.buffer ? args.buffer.slice(args.byteOffset, args.byteOffset + args.byteLength) : args));
        parts.set(hdr.tag, part);
        if (hdr.last) {
          const size = part.chunks.reduce((n, c) => n + c.length, 0);
          const all = new Uint8Array(size);
          let at = 0;
          for (const c of part.chunks) {
            all.set(c, at);
            at += c.length;
          }
          put(key, all, hdr.mtime > 0 ? hdr.mtime : undefined);
          parts.delete(hdr.tag);
          // As the back end: the commit answers the version it made.
          return Promise.resolve(answer.fs_stat({ path: hdr.path }));
        }
        return Promise.resolve(null);
      }
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})) });
      const fn = answer[cmd];
      if (!fn) return Promise.resolve(null);
      try {
        return Promise.resolve(fn(args || {}));
      } catch (err) {
        return Promise.reject(err);
      }
    },
    channel: () => 1,
    dropChannel: () => {},
    listen(event, handler) {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    },
  };
  Object.defineProperty(window, '__TORVANE__', { value: Object.freeze(bridge) });
  const enc = new TextEncoder();
  window.__fake = {
    calls,
    files,
    dirs,
    readOnly,
    parts,
    put: (path, content, mtime) => put(path, typeof content === 'string' ? enc.encode(content) : content, mtime),
    text: (path) => (files.has(path) ? new TextDecoder().decode(files.get(path).bytes) : null),
    emit: (event, payload) => listeners.get(event)?.(payload),
  };
}

/** In the page: a plain text engine and the controller's use of it. */
export function installFakeEngine() {
  const app = document.querySelector('#app').editorApp;
  class TextEngine {
    constructor() {
      this.el = document.createElement('textarea');
      this.el.className = 'ed fake-ed';
      this.onChange = null;
      this.onCursor = null;
      this.el.addEventListener('input', () => this.onChange && this.onChange());
    }
    getValue() {
      return this.el.value;
    }
    setValue(text) {
      this.el.value = text;
      this.el.setSelectionRange(0, 0);
    }
    focus() {
      this.el.focus();
    }
    hasFocus() {
      return document.activeElement === this.el;
    }
    selectionStart() {
      return this.el.selectionStart;
    }
    selectionEnd() {
      return this.el.selectionEnd;
    }
    setSelection(a, b = a) {
      this.el.setSelectionRange(Math.min(a, b), Math.max(a, b));
    }
    gotoLine(line) {
      this.line = line;
    }
    replaceAll(text) {
      this.el.value = text;
    }
    setLanguage(id) {
      this.language = id;
    }
    link() {
      return false;
    }
    dispose() {
      this.el.remove();
      this.disposed = true;
    }
  }
  if (!app.editor.makeEditor) {
    app.editor.makeEditor = function makeEditor() {
      const engine = new TextEngine();
      engine.onChange = () => {
        const doc = app.panes.docOfEditor(engine);
        if (!doc) return;
        app.documents.computeDirty(doc);
        app.panes.updateTab(doc);
        app.panes.updateTitle();
      };
      return engine;
    };
  }
  if (!app.editor.applyDocLanguage) app.editor.applyDocLanguage = (doc) => doc.editor.setLanguage(doc.language);
  return true;
}
