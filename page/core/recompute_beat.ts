// The owner's once-a-second recompute, in step with the presence rounds.
//
// The native presence thread sends its two numbers every 1,000 ms. A recompute
// on an interval of its own woke the owner's page (and both processes with it)
// a second time each second, at another moment, and that wake-up cost about as
// much as all the page's own work. So while the rounds come, each round is the
// beat: the owner recomputes as a round arrives. When no round has come for a
// beat and a margin (no presence probe, a stalled presence thread), a plain
// interval takes over until the rounds come back.

export interface RecomputeBeatDeps {
  recompute: () => void;
  /** The beat: 1,000 ms. */
  intervalMs: number;
  /** How late a round may be before the interval takes over. */
  graceMs: number;
}

export interface RecomputeBeat {
  /** Starts the interval (once); the first round takes over from it. */
  start(): void;
  /** A presence round arrived: recompute now and wait for the next one. */
  round(): void;
}

export function createRecomputeBeat(deps: RecomputeBeatDeps): RecomputeBeat {
  let started = false;
  let interval: ReturnType<typeof setInterval> | null = null;
  let watchdog: ReturnType<typeof setTimeout> | null = null;

  const runInterval = (): void => {
    if (interval === null) interval = setInterval(deps.recompute, deps.intervalMs);
  };
  const stopInterval = (): void => {
    if (interval !== null) clearInterval(interval);
    interval = null;
  };

  return {
    start() {
      if (started) return;
      started = true;
      runInterval();
    },
    round() {
      if (!started) return;
      deps.recompute();
      stopInterval();
      if (watchdog !== null) clearTimeout(watchdog);
      watchdog = setTimeout(() => {
        watchdog = null;
        deps.recompute();
        runInterval();
      }, deps.intervalMs + deps.graceMs);
    },
  };
}
