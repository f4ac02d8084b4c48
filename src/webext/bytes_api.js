// The object the byte extension puts on the page's window: one function
// evaluated in the page's main frame and called with the extension's raw
// functions. Its answer wrappers run the page's promise jobs as soon as an
// answer arrives.
(function (rawTake, rawGive, rawGiveBroken, rawTakeBytesOrText, rawGiveEncoded) {
  // The answers come from outside the page's own tasks, where the engine
  // runs the promise jobs an answer queues only when the next task of the
  // page ends, which can be many milliseconds later. A listener of an
  // event the installer dispatches to itself is run as the page's own
  // script, and the jobs are run as it returns.
  const answers = new EventTarget();
  answers.addEventListener('answered', () => {});
  const answered = (done) =>
    typeof done !== 'function'
      ? done
      : (...args) => {
          try {
            return done(...args);
          } finally {
            answers.dispatchEvent(new Event('answered'));
          }
        };
  const last = (raw) => Object.defineProperty((...args) => raw(...args.slice(0, -1), answered(args[args.length - 1])), 'name', { value: raw.name });
  const take = last(rawTake),
    give = last(rawGive),
    takeBytesOrText = last(rawTakeBytesOrText);
  const giveEncoded = last(rawGiveEncoded);
  const giveBroken = rawGiveBroken ? last(rawGiveBroken) : rawGiveBroken;
  // A text of ASCII bytes comes as those bytes, made a string here.
  const latin1 = typeof TextDecoder === 'function' ? new TextDecoder('latin1') : null;
  const takeText = (token, units, done) =>
    takeBytesOrText(token, latin1 ? Number(units) : -1, (error, value) => {
      if (error !== null && error !== undefined) done(error);
      else done(null, typeof value === 'string' ? value : latin1.decode(value));
    });
  const api = { take, give, takeText };
  if (giveBroken) api.giveBroken = giveBroken;

  // The page's side of giveText: the pieces cut for the threads (never
  // between the halves of a surrogate pair), a lone surrogate made U+FFFD as
  // the page's own encoder does, then the bytes made and sent.
  const encode = window.__torvaneEncodeText;
  const begin = window.__torvaneEncodeBegin;
  const piece = window.__torvaneEncodePiece;
  const end = window.__torvaneEncodeEnd;
  delete window.__torvaneEncodeText;
  delete window.__torvaneEncodeBegin;
  delete window.__torvaneEncodePiece;
  delete window.__torvaneEncodeEnd;
  const eolCode = (eol) => (eol === '\r\n' ? 1 : eol === '\r' ? 2 : 0);
  // A text given as its lines (or as a text that cuts itself at line
  // ends): cut into runs of lines for the threads,
  // each run joined only when its turn comes, while the runs before it
  // are converted. A surrogate pair never spans two lines, and making a
  // lone surrogate U+FFFD keeps the length. The page gets its turn
  // between two runs, so a long text never holds a key for longer than
  // one run takes to join: with `pace` (a function answering a promise,
  // which may reject to give the body up) at the page's own pace, else
  // at the next turn of the event loop. The calls of one body go one
  // after another, as its runs are made in one place, and the body is
  // laid out on a thread of its own once the last run is in.
  const RUN = 1 << 21;
  const turn = () =>
    new Promise((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve();
      };
      channel.port2.postMessage(0);
    });
  if (typeof begin === 'function' && typeof piece === 'function' && typeof end === 'function') {
    // The runs of an array of lines, each run's lines parted and ended by "\n" but the last.
    const runsOfLines = (lines) => {
      const runs = [];
      for (let from = 0, size = 0, i = 0; i < lines.length; i++) {
        size += lines[i].length + 1;
        if (size >= RUN || i + 1 === lines.length) {
          runs.push({ length: i + 1 === lines.length ? size - 1 : size, from, to: i + 1 });
          from = i + 1;
          size = 0;
        }
      }
      const text = (run) => {
        const part = lines.slice(run.from, run.to);
        if (run.to < lines.length) part.push('');
        return part.join('\n');
      };
      return { runs, text };
    };
    // The runs of a text that cuts itself (an editor's snapshot: its
    // length, `lineAt(pos).to`, and `slice(from, to)` answering a text of
    // that part whose `toJSON()` are its lines), each ending where a line
    // does: only the lines of the run being joined are gathered.
    const runsOfText = (doc) => {
      const runs = [];
      const length = doc.length;
      let from = 0;
      do {
        let to = Math.min(length, from + RUN);
        if (to < length) to = Math.min(length, doc.lineAt(to).to + 1);
        runs.push({ length: to - from, from, to });
        from = to;
      } while (from < length);
      return { runs, text: (run) => doc.slice(run.from, run.to).toJSON().join('\n') };
    };
    const cuts = (doc) =>
      typeof doc === 'object' && doc !== null && Number.isInteger(doc.length) && typeof doc.lineAt === 'function' && typeof doc.slice === 'function';
    const make = async (lines, bom, eol, pace, done) => {
      const { runs, text: runText } = Array.isArray(lines) ? runsOfLines(lines) : runsOfText(lines);
      const lengths = runs.map((run) => run.length);
      const wait = pace || turn;
      if (pace) await pace();
      let failure = begin(!!bom, eolCode(eol), ...lengths);
      let made = false;
      try {
        for (let k = 0; !failure && k < runs.length; k++) {
          let text = runText(runs[k]);
          if (typeof text.isWellFormed === 'function' && !text.isWellFormed()) text = text.toWellFormed();
          failure = piece(k, text);
          if (!failure && k + 1 < runs.length) await wait();
        }
        made = !failure;
      } finally {
        // The runs are let go of when the body is given up (the page's pace failed).
        if (!made) end(false);
      }
      // Laid out beside the page and sent; claimed in the same turn, before any other call can make a body.
      failure = failure || end();
      if (!failure) giveEncoded(done);
      return failure;
    };
    // One body at a time: the runs of a body are made in one place.
    let queue = Promise.resolve();
    api.giveLines = (lines, bom, eol, ...rest) => {
      const done = rest[rest.length - 1];
      const pace = rest.length > 1 && typeof rest[0] === 'function' ? rest[0] : null;
      if (!Array.isArray(lines) && !cuts(lines)) return done('Expected text');
      const turn = queue.then(async () => {
        let failure;
        try {
          failure = await make(lines, bom, eol, pace, done);
        } catch (e) {
          failure = String((e && e.message) || e || 'Request refused');
        }
        if (failure) done(failure);
      });
      queue = turn.then(
        () => {},
        () => {},
      );
    };
  }
  if (typeof encode === 'function') {
    const high = (c) => c >= 0xd800 && c <= 0xdbff;
    const low = (c) => c >= 0xdc00 && c <= 0xdfff;
    api.giveText = (pieces, bom, eol, done) => {
      const list = typeof pieces === 'string' ? [pieces] : Array.from(pieces, (p) => String(p));
      for (let i = 0; i + 1 < list.length; i++) {
        const a = list[i],
          b = list[i + 1];
        if (a.length && b.length && high(a.charCodeAt(a.length - 1)) && low(b.charCodeAt(0))) {
          list[i] = a.slice(0, -1);
          list[i + 1] = a[a.length - 1] + b;
        }
      }
      let total = 0;
      for (const p of list) total += p.length;
      const step = Math.max(1 << 20, Math.ceil(total / 8));
      const units = [];
      for (const p of list) {
        for (let from = 0; from < p.length;) {
          let to = Math.min(p.length, from + step);
          if (to < p.length && high(p.charCodeAt(to - 1))) to += 1;
          let unit = from === 0 && to === p.length ? p : p.slice(from, to);
          if (typeof unit.isWellFormed === 'function' && !unit.isWellFormed()) unit = unit.toWellFormed();
          units.push(unit);
          from = to;
        }
      }
      const failure = encode(!!bom, eolCode(eol), ...units);
      if (failure) done(failure);
      else giveEncoded(done);
    };
  }

  // Closed documents let go of much at once: the engine is told so, and the
  // freed heap goes back to the system.
  const release = window.__torvaneReleaseMemory;
  delete window.__torvaneReleaseMemory;
  if (typeof release === 'function') api.releaseMemory = () => release();
  Object.defineProperty(window, '__TORVANE_BYTES__', { value: Object.freeze(api) });
});
