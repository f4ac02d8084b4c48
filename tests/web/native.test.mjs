// The page's bridge to the back end, against a fake script interface.
import { test, describe, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';

import native, { Channel, cancellable, invoke, isNative, loadNativeInfo, nativeInfo, newOp } from '../../web/shell/native.js';

function fakeBridge(answers = {}) {
  const calls = [];
  const channels = new Map();
  const dropped = [];
  let nextId = 1;
  const bridge = {
    calls,
    channels,
    dropped,
    invoke(cmd, args, options) {
      calls.push({ cmd, args: JSON.parse(JSON.stringify(args ?? {})), options });
      const answer = answers[cmd];
      if (typeof answer === 'function') return answer(args);
      if (answer instanceof Error) return Promise.reject(answer.message);
      return Promise.resolve(answer ?? null);
    },
    channel(onMessage, onEnd) {
      const id = nextId++;
      channels.set(id, { onMessage, onEnd });
      return id;
    },
    dropChannel(id) {
      dropped.push(id);
      channels.delete(id);
    },
    listen() {
      return () => {};
    },
  };
  return bridge;
}

function install(bridge) {
  globalThis.window = bridge ? { __TORVANE__: bridge } : {};
}

afterEach(() => {
  delete globalThis.window;
});

describe('module object', () => {
  test('is frozen and has exactly the bridge members', () => {
    assert.ok(Object.isFrozen(native));
    assert.deepEqual(Object.keys(native).sort(), [
      'Channel',
      'cancellable',
      'giveLines',
      'giveText',
      'invoke',
      'isNative',
      'loadNativeInfo',
      'nativeInfo',
      'newOp',
      'sendsLines',
      'sendsText',
    ]);
    assert.equal(native.invoke, invoke);
  });
});

describe('isNative and invoke', () => {
  test('without a window or bridge the page is a plain browser page', async () => {
    assert.equal(isNative(), false);
    install(null);
    assert.equal(isNative(), false);
    await assert.rejects(invoke('fs_info'), (err) => typeof err === 'string');
  });

  test('passes name, arguments and options through and returns the answer', async () => {
    const bridge = fakeBridge({ fs_stat: { size: 3 } });
    install(bridge);
    assert.equal(isNative(), true);
    const answer = await invoke('fs_stat', { drive: 'home', path: ['a'] }, { headers: { 'x-qm': 'x' } });
    assert.deepEqual(answer, { size: 3 });
    assert.deepEqual(bridge.calls[0], {
      cmd: 'fs_stat',
      args: { drive: 'home', path: ['a'] },
      options: { headers: { 'x-qm': 'x' } },
    });
  });

  test('a rejection carries the back end sentence unchanged', async () => {
    install(fakeBridge({ fs_read: new Error('Is a folder') }));
    await assert.rejects(invoke('fs_read', {}), (err) => err === 'Is a folder');
  });

  test('a bridge that throws synchronously still gives a rejected promise', async () => {
    const bridge = fakeBridge();
    bridge.invoke = () => {
      throw 'refused';
    };
    install(bridge);
    await assert.rejects(invoke('nope'), (err) => err === 'refused');
  });
});

describe('loadNativeInfo', () => {
  test('stays null in the browser and keeps the cache on failure', async () => {
    const mod = await import('../../web/shell/native.js?fresh-info');
    assert.equal(mod.nativeInfo(), null);
    await assert.rejects(mod.loadNativeInfo());
    assert.equal(mod.nativeInfo(), null);
    install(fakeBridge({ fs_info: { platform: 'linux', portable: true, home: '/home/u', drives: [] } }));
    const info = await mod.loadNativeInfo();
    assert.equal(info.portable, true);
    assert.equal(mod.nativeInfo(), info);
    install(fakeBridge({ fs_info: new Error('boom') }));
    await assert.rejects(mod.loadNativeInfo());
    assert.equal(mod.nativeInfo(), info, 'a failed reload keeps the old record');
  });

  test('asks fs_info without arguments', async () => {
    const bridge = fakeBridge({ fs_info: { platform: 'linux' } });
    install(bridge);
    await loadNativeInfo();
    assert.equal(bridge.calls[0].cmd, 'fs_info');
    assert.deepEqual(bridge.calls[0].args, {});
    assert.equal(nativeInfo().platform, 'linux');
  });
});

describe('newOp', () => {
  test('the first id of a page load lies in 1..1,000,000 and ids count up by one', async () => {
    for (let i = 0; i < 5; i++) {
      const mod = await import(`../../web/shell/native.js?fresh-op-${i}`);
      const first = mod.newOp();
      assert.ok(first >= 1 && first <= 1000000, `first id ${first}`);
      assert.equal(mod.newOp(), first + 1);
      assert.equal(mod.newOp(), first + 2);
    }
  });
});

describe('cancellable', () => {
  beforeEach(() => mock.timers.enable({ apis: ['setInterval'] }));
  afterEach(() => mock.timers.reset());

  function deferred() {
    let resolve;
    let reject;
    const promise = new Promise((res, rej) => {
      resolve = res;
      reject = rej;
    });
    return { promise, resolve, reject };
  }
  const flush = () => new Promise((r) => setImmediate(r));
  const cancels = (bridge) => bridge.calls.filter((c) => c.cmd === 'fs_cancel');

  test('sends one fs_cancel with the op even when the user cancels twice', async () => {
    const bridge = fakeBridge();
    install(bridge);
    const call = deferred();
    let cancelled = false;
    const result = cancellable(42, () => cancelled, call.promise);
    mock.timers.tick(100);
    assert.equal(cancels(bridge).length, 0);
    cancelled = true;
    mock.timers.tick(100);
    mock.timers.tick(100);
    cancelled = true;
    mock.timers.tick(300);
    assert.deepEqual(
      cancels(bridge).map((c) => c.args),
      [{ op: 42 }],
    );
    call.resolve('partial');
    assert.equal(await result, 'partial');
  });

  test('no cancel test, no fs_cancel', async () => {
    const bridge = fakeBridge();
    install(bridge);
    const call = deferred();
    const result = cancellable(7, undefined, call.promise);
    mock.timers.tick(1000);
    call.resolve(1);
    assert.equal(await result, 1);
    assert.equal(cancels(bridge).length, 0);
  });

  test('a call that settles before the first tick never cancels', async () => {
    const bridge = fakeBridge();
    install(bridge);
    let cancelled = false;
    const result = await cancellable(8, () => cancelled, Promise.resolve('done'));
    assert.equal(result, 'done');
    cancelled = true;
    mock.timers.tick(500);
    await flush();
    assert.equal(cancels(bridge).length, 0);
  });

  test('the rejection passes through unchanged and a failing fs_cancel is silent', async () => {
    const bridge = fakeBridge({ fs_cancel: new Error('gone') });
    install(bridge);
    const call = deferred();
    const result = cancellable(9, () => true, call.promise);
    mock.timers.tick(100);
    call.reject('Cancelled');
    await assert.rejects(result, (err) => err === 'Cancelled');
    assert.equal(cancels(bridge).length, 1);
    await flush();
  });
});

describe('Channel', () => {
  test('is sent as {__channel: id} inside JSON arguments', () => {
    const bridge = fakeBridge();
    install(bridge);
    const ch = new Channel(() => {});
    assert.equal(JSON.stringify({ progress: ch }), JSON.stringify({ progress: { __channel: ch.id } }));
    assert.ok(bridge.channels.has(ch.id));
  });

  const orders = [
    {
      name: 'in order, end last',
      events: [
        ['m', 0],
        ['m', 1],
        ['m', 2],
        ['end', 3],
      ],
    },
    {
      name: 'reversed, end last',
      events: [
        ['m', 2],
        ['m', 1],
        ['m', 0],
        ['end', 3],
      ],
    },
    {
      name: 'end marker first',
      events: [
        ['end', 3],
        ['m', 1],
        ['m', 2],
        ['m', 0],
      ],
    },
    {
      name: 'shuffled with end in the middle',
      events: [
        ['m', 1],
        ['end', 3],
        ['m', 0],
        ['m', 2],
      ],
    },
    {
      name: 'duplicates are dropped',
      events: [
        ['m', 0],
        ['m', 0],
        ['m', 2],
        ['m', 1],
        ['m', 2],
        ['end', 3],
      ],
    },
  ];
  for (const { name, events } of orders) {
    test(`delivers in sent order and unregisters after the end: ${name}`, () => {
      const bridge = fakeBridge();
      install(bridge);
      const got = [];
      const ch = new Channel((msg) => got.push(msg));
      const { onMessage, onEnd } = bridge.channels.get(ch.id);
      for (const [kind, n] of events) {
        if (kind === 'm') onMessage(n, { n });
        else onEnd(n);
      }
      assert.deepEqual(
        got.map((m) => m.n),
        [0, 1, 2],
      );
      assert.deepEqual(bridge.dropped, [ch.id]);
    });
  }

  test('holds back early messages and stays registered until the gap fills', () => {
    const bridge = fakeBridge();
    install(bridge);
    const got = [];
    const ch = new Channel((msg) => got.push(msg));
    const { onMessage, onEnd } = bridge.channels.get(ch.id);
    onMessage(1, 'b');
    onEnd(2);
    assert.deepEqual(got, []);
    assert.deepEqual(bridge.dropped, []);
    onMessage(0, 'a');
    assert.deepEqual(got, ['a', 'b']);
    assert.deepEqual(bridge.dropped, [ch.id]);
    onMessage(2, 'late');
    assert.deepEqual(got, ['a', 'b'], 'nothing after the end marker');
  });

  test('an empty stream unregisters at once; the handler can be replaced', () => {
    const bridge = fakeBridge();
    install(bridge);
    const first = [];
    const second = [];
    const ch = new Channel((m) => first.push(m));
    const { onMessage } = bridge.channels.get(ch.id);
    onMessage(0, 'x');
    ch.onmessage = (m) => second.push(m);
    onMessage(1, 'y');
    assert.deepEqual(first, ['x']);
    assert.deepEqual(second, ['y']);
    const empty = new Channel();
    bridge.channels.get(empty.id).onEnd(0);
    assert.ok(bridge.dropped.includes(empty.id));
  });
});
