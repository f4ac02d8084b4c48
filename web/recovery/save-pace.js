// How long the next session save will take, judged pessimistically from the
// last few: a save that starts too late leaves the user's last keystroke off
// the disk, one that starts a little early only writes once more.

/** Saves remembered: one that ran long keeps the estimate up for this many. */
export const PACE_SAMPLES = 8;
/**
 * Milliseconds a million characters take when no save of a like size has
 * run yet (the first backup of a big tab): about three times what a 20 MB
 * backup took here on a busy machine, fresh memory included.
 */
export const FIRST_MS_PER_MCHAR = 25;
/** A save of at least this share of the characters counts as one of a like size. */
const LIKE_SIZE = 1 / 4;
/** The estimate is the worst of the recent saves times this, plus the margin. */
export const PACE_FACTOR = 1.25;
/** Room for a timer that fires late and a page that is busy when it does. */
export const PACE_MARGIN_MS = 100;

export class SavePace {
  constructor() {
    /** The recent saves, oldest first: {ms, chars}. */
    this.samples = [];
  }

  /** One finished save: how long it ran and how many characters it wrote. */
  note(ms, chars) {
    const sample = { ms: Math.max(0, Number(ms) || 0), chars: Math.max(0, Number(chars) || 0) };
    this.samples.push(sample);
    if (this.samples.length > PACE_SAMPLES) this.samples.shift();
  }

  /**
   * The milliseconds a save of `chars` characters may take: the slowest
   * pace of the recent saves of a like size scaled to them (or the first
   * save's pace when there was none), at least the longest recent save
   * that wrote fewer, then the factor and the margin on top.
   */
  estimate(chars) {
    const n = Math.max(0, Number(chars) || 0);
    let perChar = 0;
    let like = false;
    let floor = 0;
    for (const s of this.samples) {
      if (s.chars <= n) floor = Math.max(floor, s.ms);
      if (n && s.chars >= n * LIKE_SIZE) {
        like = true;
        perChar = Math.max(perChar, s.ms / Math.max(1, s.chars));
      }
    }
    if (!like) perChar = FIRST_MS_PER_MCHAR / 1e6;
    return Math.max(floor, n * perChar) * PACE_FACTOR + PACE_MARGIN_MS;
  }
}
