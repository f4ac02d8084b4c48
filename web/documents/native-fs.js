// The page's file layer over the back end's file commands: one `NativeFS`
// per drive, built afresh wherever a file layer is needed, and `nativeCall`,
// the bridge call whose failures become Errors carrying the back end's
// sentence ("Cancelled" becomes the silent CancelError).

import { Channel, cancellable, giveLines, giveText, holdPaced, invoke, newOp, sendsLines, sendsText } from '../shell/native.js';
import { Utf8Text } from '../encodings/encoding.js';
import { CancelError } from '../shell/errors.js';

/** Bytes per `fs_write` chunk of a Blob or File, read from it a chunk at a time. */
export const WRITE_CHUNK_SIZE = 8 * 1024 * 1024;

/**
 * Bytes per `fs_write` chunk of bytes already in memory. Every chunk costs
 * a memory file, a mapping and a command, and cutting the bytes saves no
 * memory, so a save of up to this size goes in one (the back end takes at
 * most 1 GiB at once).
 */
export const BYTES_CHUNK_SIZE = 256 * 1024 * 1024;

/** A tag for one save: lower-case letters and digits, well under 32 characters. */
export function newWriteTag() {
  const random = Math.random().toString(36).slice(2, 10);
  return random + Date.now().toString(36);
}

function failureText(err) {
  if (typeof err === 'string') return err;
  if (err instanceof Error) return err.message;
  return String(err);
}

/** `invoke` with its rejection turned into an Error (or CancelError). */
export async function nativeCall(cmd, args = {}, options = {}) {
  try {
    return await invoke(cmd, args, options);
  } catch (err) {
    const text = failureText(err);
    if (text === 'Cancelled') throw new CancelError();
    throw new Error(text);
  }
}

function asBytes(answer) {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (ArrayBuffer.isView(answer)) return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  if (answer === null || answer === undefined) return new Uint8Array(0);
  throw new Error('Expected raw bytes');
}

/** The answer of `fs_read_many`: a count, one 64-bit size per file, then the contents. */
export function unpackMany(answer) {
  const view = new DataView(answer.buffer, answer.byteOffset, answer.byteLength);
  const count = view.getUint32(0, true);
  const sizes = [];
  for (let i = 0; i < count; i++) sizes.push(Number(view.getBigInt64(4 + 8 * i, true)));
  return { sizes, bytes: answer.subarray(4 + 8 * count) };
}

async function blobSlice(blob, start, end) {
  if (blob instanceof Uint8Array) return blob.subarray(start, end);
  return new Uint8Array(await blob.slice(start, end).arrayBuffer());
}

export class NativeFS {
  // Bytes of texts given as lines, made ahead of their write (`prepareWrite`):
  // the promise of each body's token.
  #ahead = new WeakMap();

  constructor(drive) {
    this.native = true;
    this.drive = String(drive);
    this.id = `native-${this.drive}`;
    this.label = `${this.drive}:`;
  }

  /** True when `write` takes a Utf8Text whose bytes the web process makes. */
  get writesText() {
    return sendsText();
  }

  /** True when `write` also takes a Utf8Text given as its lines (`Utf8Text.ofLines`). */
  get writesLines() {
    return sendsLines();
  }

  /**
   * Has the web process make the bytes of a Utf8Text given as lines now, so
   * that they are made while other work waits (a save's disk check); the
   * next `write` of it sends them. `discardWrite` lets go of them when that
   * write is not going to happen.
   */
  prepareWrite(file) {
    if (!(file instanceof Utf8Text) || !file.lines || this.#ahead.has(file) || !sendsLines()) return;
    // Backups wait from now until the write is done or let go of.
    const ahead = { unwanted: false, made: null, release: holdPaced() };
    ahead.made = giveLines(file.lines, file.bom, file.eol, undefined, () => ahead.unwanted).catch(() => null);
    this.#ahead.set(file, ahead);
  }

  /** Lets go of bytes `prepareWrite` made for `path` (a write that never began); bytes still being made stop. */
  async discardWrite(path, file) {
    const ahead = this.#ahead.get(file);
    if (!ahead) return;
    this.#ahead.delete(file);
    ahead.unwanted = true;
    const body = await ahead.made;
    ahead.release();
    if (body === null) return;
    // A command that takes the body ends its life; a tag that never wrote has no part file.
    const header = { drive: this.drive, path: [...path], tag: newWriteTag() };
    await nativeCall('fs_abort_write', null, { body, headers: { 'x-qm': encodeURIComponent(JSON.stringify(header)) } }).catch(() => {});
  }

  list(path) {
    return nativeCall('fs_list', { drive: this.drive, path: [...path] });
  }

  /** The listings of many folders in one call: each as `list` answers, or null where that fails. */
  async listMany(paths) {
    const answer = asBytes(await nativeCall('fs_list_many', { drive: this.drive, paths: paths.map((p) => [...p]) }));
    return JSON.parse(new TextDecoder().decode(answer));
  }

  async space(path = []) {
    try {
      return await invoke('fs_space', { drive: this.drive, path: [...path] });
    } catch {
      return null;
    }
  }

  async stat(path) {
    const entry = await nativeCall('fs_stat', { drive: this.drive, path: [...path] });
    if (!entry) return null;
    return path.length === 0 ? { ...entry, isDir: true } : entry;
  }

  /**
   * The file as a File. The time comes from a stat sent before the read, so
   * a change made during the read shows as a newer time on the next check.
   */
  async read(path) {
    const [entry, bytes] = await Promise.all([this.stat(path), this.readBytes(path)]);
    const mtime = entry && entry.mtime ? entry.mtime : Date.now();
    const name = path.length ? path[path.length - 1] : '';
    return new File([bytes], name, { lastModified: mtime });
  }

  async readBytes(path) {
    return asBytes(await nativeCall('fs_read', { drive: this.drive, path: [...path], limit: null }));
  }

  /**
   * Many files in one call: {sizes, bytes}, the contents back to back in
   * the order asked; a size of -1 marks a file that could not be read, -2
   * one over the candidate size limit, -3 one left for the next call.
   */
  async readMany(paths) {
    return unpackMany(asBytes(await nativeCall('fs_read_many', { drive: this.drive, paths: paths.map((p) => [...p]) })));
  }

  async readHead(path, n) {
    return asBytes(await nativeCall('fs_read', { drive: this.drive, path: [...path], limit: n }));
  }

  async readRange(path, offset, len) {
    return asBytes(await nativeCall('fs_read_range', { drive: this.drive, path: [...path], offset, len }));
  }

  /**
   * Counts the line breaks of bytes [from, to) in the back end: {scanned,
   * breaks, marks}, a mark at the line start after every `every`-th break
   * counted on from `breaks`. `onProgress` gets the same with the marks
   * found since its last call.
   */
  async scanLines(path, { from, to, breaks, encoding, every }, options = {}) {
    const op = newOp();
    const progress = new Channel((msg) => {
      if (typeof options.onProgress === 'function') options.onProgress(msg);
    });
    try {
      const args = { drive: this.drive, path: [...path], from, to, breaks, encoding, every, op, progress };
      return await cancellable(op, options.cancelled, nativeCall('fs_scan_lines', args));
    } finally {
      invoke('fs_op_done', { op }).catch(() => {});
    }
  }

  /**
   * Writes a Blob or File (or bytes or a Utf8Text, stamped now) through a
   * part file: one tag for every chunk, the last chunk commits, and any
   * failure discards the part file. Answers the committing chunk's answer:
   * the stat of the version written (null from a back end that does not
   * give it). A Utf8Text (a text or its lines) goes in one chunk whose
   * bytes the web process makes straight into the memory file that carries
   * them; where it cannot, the page encodes it.
   */
  async write(path, file, options = {}) {
    const ahead = file instanceof Utf8Text ? this.#ahead.get(file) : null;
    if (ahead) this.#ahead.delete(file);
    // A backup's body or disk write never runs beside a save's.
    const release = ahead ? ahead.release : holdPaced();
    try {
      return await this.#write(path, file, options, ahead);
    } finally {
      release();
    }
  }

  async #write(path, file, options, ahead) {
    const target = [...path];
    const tag = newWriteTag();
    if (file instanceof Utf8Text) {
      if (typeof options.cancelled === 'function' && options.cancelled()) throw new CancelError();
      let body = null;
      if (ahead) body = await ahead.made;
      else if (file.lines) body = sendsLines() ? await giveLines(file.lines, file.bom, file.eol).catch(() => null) : null;
      else if (sendsText()) body = await giveText(file.pieces, file.bom, file.eol).catch(() => null);
      if (body === null) return this.#write(path, file.bytes(), options, null);
      const header = { drive: this.drive, path: target, tag, append: false, last: true, mtime: Date.now() };
      if (options.exclusive) header.exclusive = true;
      try {
        return await nativeCall('fs_write', null, { body, headers: { 'x-qm': encodeURIComponent(JSON.stringify(header)) } });
      } catch (err) {
        await this.abortWrite(target, tag);
        throw err;
      }
    }
    const size = file instanceof Uint8Array ? file.byteLength : file.size;
    const chunkSize = file instanceof Uint8Array ? BYTES_CHUNK_SIZE : WRITE_CHUNK_SIZE;
    const stamp = Number(file.lastModified);
    const mtime = Number.isFinite(stamp) && stamp !== 0 ? stamp : Date.now();
    let offset = 0;
    let answer = null;
    try {
      do {
        if (typeof options.cancelled === 'function' && options.cancelled()) throw new CancelError();
        const end = Math.min(size, offset + chunkSize);
        const bytes = await blobSlice(file, offset, end);
        const header = { drive: this.drive, path: target, tag, append: offset > 0, last: end >= size, mtime };
        // Create only: the commit must not replace a file that appeared meanwhile.
        if (options.exclusive) header.exclusive = true;
        answer = await nativeCall('fs_write', bytes, { headers: { 'x-qm': encodeURIComponent(JSON.stringify(header)) } });
        if (typeof options.onProgress === 'function') options.onProgress(end - offset);
        offset = end;
      } while (offset < size);
      return answer;
    } catch (err) {
      await this.abortWrite(target, tag);
      throw err;
    }
  }

  // Discards the part file of a failed write.
  async abortWrite(target, tag) {
    try {
      await invoke('fs_abort_write', { drive: this.drive, path: target, tag });
    } catch {
      // the part file may never have been made
    }
  }

  /** Removes the part files that saves of earlier runs left beside the file; answers how many. */
  cleanParts(path) {
    return nativeCall('fs_clean_parts', { drive: this.drive, path: [...path] });
  }

  async mkdir(path) {
    await nativeCall('fs_mkdir', { drive: this.drive, path: [...path] });
  }

  async remove(path, options = {}) {
    await nativeCall('fs_remove', { drive: this.drive, path: [...path], trash: !!options.trash });
  }

  rename(from, to) {
    return nativeCall('fs_rename', { fd: this.drive, fp: [...from], td: this.drive, tp: [...to] });
  }

  async copyWithin(from, target, to, options = {}) {
    if (!(target instanceof NativeFS)) return false;
    const op = newOp();
    const progress = new Channel((msg) => {
      if (typeof options.onProgress === 'function') options.onProgress(msg);
    });
    try {
      const call = nativeCall('fs_copy', { fd: this.drive, fp: [...from], td: target.drive, tp: [...to], op, progress });
      await cancellable(op, options.cancelled, call);
    } finally {
      invoke('fs_op_done', { op }).catch(() => {});
    }
    return true;
  }

  du(path, cancelled) {
    const op = newOp();
    return cancellable(op, cancelled, nativeCall('fs_du', { drive: this.drive, path: [...path], op }));
  }

  hash(path, cancelled) {
    const op = newOp();
    return cancellable(op, cancelled, nativeCall('fs_hash', { drive: this.drive, path: [...path], op }));
  }

  search(path, pattern, needle, options = {}) {
    const op = newOp();
    const progress = new Channel((msg) => {
      if (typeof options.onDir === 'function') options.onDir(msg && msg.dir, msg && msg.hits);
    });
    const call = nativeCall('fs_search', { drive: this.drive, path: [...path], pattern, needle, op, progress });
    return cancellable(op, options.cancelled, call);
  }

  /**
   * The workspace index walk below a folder: `onBatch` gets each batch of
   * listings as the back end sends it; resolves once the last one is in.
   * A true `cancelled` () stops the walk.
   */
  walkIndex(path, { maxFiles, maxDepth, skip, onBatch, cancelled }) {
    const op = newOp();
    let ended;
    const end = new Promise((resolve) => (ended = resolve));
    const progress = new Channel((msg) => {
      if (typeof msg === 'string') onBatch(JSON.parse(msg));
      else if (msg && msg.end) ended();
    });
    const args = { drive: this.drive, path: [...path], maxFiles, maxDepth, skip: [...skip], op, progress };
    return cancellable(op, cancelled, nativeCall('fs_index_walk', args)).then(async (answer) => {
      // A walk that ran answers its counts; its last message follows.
      if (!answer || typeof answer.folders !== 'number') throw new Error('The index walk did not run');
      await end;
      return answer;
    });
  }

  findCandidates(path, query = {}, options = {}) {
    const op = newOp();
    const progress = new Channel((msg) => {
      if (typeof options.onProgress === 'function') options.onProgress(msg && msg.scanned, msg && msg.hits);
    });
    const { filters, exclude, subfolders, gitignore, needle, caseSensitive, pickLines, after, cap } = query;
    const args = { drive: this.drive, path: [...path], filters, exclude, subfolders, gitignore, needle, op, progress };
    // The needle's case, whether lines are picked, and where a search that
    // goes on resumes: sent only when asked for.
    if (caseSensitive) args.caseSensitive = true;
    if (pickLines === false) args.pickLines = false;
    if (after) args.after = after;
    if (Number.isInteger(cap) && cap > 0) args.cap = cap;
    return cancellable(op, options.cancelled, nativeCall('fs_find_candidates', args));
  }

  /** Watches `files`; answers those whose changes no event will tell of. */
  static async watch(files) {
    const answer = await nativeCall('watch_set', { files });
    return Array.isArray(answer?.unwatched) ? answer.unwatched : files;
  }

  absPath(path) {
    return nativeCall('fs_abs', { drive: this.drive, path: [...path] });
  }

  /**
   * The file's address as text. Nothing in the page loads files by address,
   * so the web view is given no way in: this only spells the path as a
   * file: URL for display and copying.
   */
  async fileUrl(path) {
    const abs = String(await this.absPath(path));
    return 'file://' + abs.split('/').map(encodeURIComponent).join('/');
  }

  async open(path) {
    await nativeCall('sys_open', { drive: this.drive, path: [...path] });
  }

  async run(path, line) {
    await nativeCall('sys_run', { drive: this.drive, path: [...path], line });
  }

  async terminal(path) {
    await nativeCall('sys_terminal', { drive: this.drive, path: [...path] });
  }
}

/**
 * Subscribes to an event the back end sends to the page; answers the
 * function that ends the subscription. Throws outside the desktop shell.
 */
export function listenEvent(name, handler) {
  const bridge = globalThis.window && globalThis.window.__TORVANE__;
  if (!bridge || typeof bridge.listen !== 'function') throw new Error('This needs the desktop application.');
  return bridge.listen(name, handler);
}
