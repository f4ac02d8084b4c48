// The script the window runs in the page before any of the page's own:
// the command bridge's transport. The back end puts the run's key and the
// scheme's names in place of the __NAMES__ before it is installed.
(() => {
  performance.mark('torvane:bridge');
  const KEY = __KEY__;
  const BASE = __BASE__;
  const channels = new Map();
  const listeners = new Map();
  let nextChannel = 1;

  // Raw bytes never ride in a request or an answer of the command scheme:
  // the byte extension hands them over as file descriptors, and the
  // command names them by a one-time token the back end issued.
  const BYTES = window.__TORVANE_BYTES__ || null;
  const HELD = __HELD__;
  const BODY = __BODY__;
  const NO_BYTES = 'Raw bytes cannot reach the back end: the byte extension is not loaded';

  function takeBytes(token) {
    if (!BYTES) return Promise.reject(NO_BYTES);
    return new Promise((resolve, reject) => {
      BYTES.take(token, (error, array, got) => {
        if (error !== null && error !== undefined) reject(String(error));
        else resolve(got === array.byteLength ? array.buffer : array.buffer.slice(0, got));
      });
    });
  }

  // One of the extension's calls that answer through a callback
  // (error, value), as a promise of the value.
  function viaBytes(name, ...args) {
    if (!BYTES || typeof BYTES[name] !== 'function') return Promise.reject(NO_BYTES);
    return new Promise((resolve, reject) => {
      BYTES[name](...args, (error, value) => {
        if (error !== null && error !== undefined) reject(String(error));
        else resolve(value);
      });
    });
  }

  // UTF-8 bytes held under a token, as one string the extension makes;
  // `units` is its length in UTF-16 code units.
  const takeText = (token, units) => viaBytes('takeText', token, units);

  const giveBytes = (view) => viaBytes('give', view);

  // A text's UTF-8 bytes, made by the extension straight into the memory
  // file that carries them: lone surrogates become U+FFFD and every "\n"
  // becomes `eol`. Answers the body's token.
  const giveText = (pieces, bom, eol) => viaBytes('giveText', pieces, !!bom, String(eol));

  // The same for a text given as its lines, parted by `eol`: the text is
  // never joined into one string. With `pace` (() => promise) the page gets
  // its turn while the bytes are made.
  const giveLines = (lines, bom, eol, pace) =>
    typeof pace === 'function' ? viaBytes('giveLines', lines, !!bom, String(eol), pace) : viaBytes('giveLines', lines, !!bom, String(eol));

  async function settle(response) {
    const type = response.headers.get('Content-Type') || '';
    const text = await response.text();
    if (response.ok) {
      if (type.startsWith(HELD)) return takeBytes(text);
      return text === '' ? null : JSON.parse(text);
    }
    let message = text;
    try {
      message = JSON.parse(text);
    } catch (_) {
      /* plain text */
    }
    throw typeof message === 'string' ? message : JSON.stringify(message);
  }

  async function send(url, body, headers) {
    try {
      return await fetch(url, { method: 'POST', body, headers: { ...headers, [__HEADER__]: KEY } });
    } catch (e) {
      throw String((e && e.message) || e);
    }
  }

  async function invoke(cmd, args = {}, options = {}) {
    const headers = {};
    for (const [name, value] of Object.entries((options && options.headers) || {})) headers[name] = String(value);
    const target = encodeURIComponent(String(cmd));
    // A body handed over beforehand (giveText) goes by its token.
    if (options && typeof options.body === 'string') {
      headers[BODY] = options.body;
      headers['Content-Type'] = 'application/octet-stream';
      return settle(await send(BASE + target, undefined, headers));
    }
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const view = args instanceof ArrayBuffer ? new Uint8Array(args) : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      headers[BODY] = await giveBytes(view);
      headers['Content-Type'] = 'application/octet-stream';
      return settle(await send(BASE + target, undefined, headers));
    }
    headers['Content-Type'] = 'application/json';
    return settle(await send(BASE + target, JSON.stringify(args ?? {}), headers));
  }

  // The page's background colour, for the window to show before the page
  // the next time it opens.
  function reportBackground() {
    const post = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.torvaneBackground;
    if (!post) return;
    let last = '';
    let queued = false;
    const check = () => {
      queued = false;
      const colour = document.body ? getComputedStyle(document.body).backgroundColor : '';
      if (colour && colour !== last) {
        last = colour;
        post.postMessage(colour);
      }
    };
    const later = () => {
      if (!queued) {
        queued = true;
        requestAnimationFrame(check);
      }
    };
    // Skins set the root's and the body's attributes or the head's style
    // elements; the editor's own changes below the body are not watched.
    const observer = new MutationObserver(later);
    observer.observe(document.documentElement, { attributes: true });
    if (document.head) observer.observe(document.head, { childList: true, subtree: true, characterData: true });
    if (document.body) observer.observe(document.body, { attributes: true });
    later();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', reportBackground, { once: true });
  else reportBackground();

  function channel(onMessage, onEnd) {
    const id = nextChannel++;
    channels.set(id, { onMessage, onEnd, waiting: 0, tail: null });
    return id;
  }

  function dropChannel(id) {
    channels.delete(id);
  }

  function listen(event, handler) {
    let set = listeners.get(event);
    if (!set) {
      set = new Set();
      listeners.set(event, set);
      invoke('plugin:event|listen', { event }).catch(() => {});
    }
    const entry = (payload) => handler(payload);
    set.add(entry);
    return () => {
      if (!set.delete(entry) || set.size) return;
      listeners.delete(event);
      invoke('plugin:event|unlisten', { event }).catch(() => {});
    };
  }

  function rethrowLater(error) {
    setTimeout(() => {
      throw error;
    }, 0);
  }

  function handOn(c, index, message) {
    try {
      if (index < 0) c.onEnd && c.onEnd(message);
      else c.onMessage && c.onMessage(index, message);
    } catch (e) {
      rethrowLater(e);
    }
  }

  // While texts handed over as bytes are on their way, whatever the channel
  // sends after them waits behind them.
  function inOrder(c, step) {
    if (!c.waiting) {
      const later = step();
      if (!later) return;
      c.waiting = 1;
      c.tail = later.finally(() => {
        c.waiting -= 1;
      });
      return;
    }
    c.waiting += 1;
    c.tail = c.tail.then(step).finally(() => {
      c.waiting -= 1;
    });
  }

  Object.defineProperty(window, '__TORVANE_IPC__', {
    value: Object.freeze({
      deliver(id, index, message) {
        const c = channels.get(id);
        if (!c) return;
        inOrder(c, () => handOn(c, index, message));
      },
      // The texts from `index` on, their UTF-8 bytes one after another
      // under `token`: taken as one string and cut at `lengths`, each in
      // UTF-16 code units.
      held(id, index, token, lengths) {
        const c = channels.get(id);
        if (!c) return;
        let units = 0;
        for (const n of lengths) units += n;
        const texts = takeText(token, units);
        texts.catch(() => {}); // its failure is reported in its turn below
        inOrder(c, () =>
          texts.then(
            (all) => {
              if (lengths.length === 1) return handOn(c, index, all);
              let at = 0;
              for (let i = 0; i < lengths.length; i++) {
                const text = all.slice(at, at + lengths[i]);
                at += lengths[i];
                handOn(c, index + i, text);
              }
            },
            (error) => rethrowLater(new Error('Channel messages were lost: ' + error)),
          ),
        );
      },
      // Answers how many listeners received the event.
      event(name, payload) {
        const handlers = [...(listeners.get(name) || [])];
        for (const handler of handlers) {
          try {
            handler(payload);
          } catch (e) {
            rethrowLater(e);
          }
        }
        return handlers.length;
      },
    }),
  });
  const api = { invoke, channel, dropChannel, listen };
  const STORAGE = __STORAGE__;
  if (STORAGE) api.storageProblem = STORAGE;
  if (BYTES && typeof BYTES.giveText === 'function') api.giveText = giveText;
  if (BYTES && typeof BYTES.giveLines === 'function') api.giveLines = giveLines;
  Object.defineProperty(window, '__TORVANE__', {
    value: Object.freeze(api),
    enumerable: true,
  });
})();
