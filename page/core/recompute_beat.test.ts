import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { createRecomputeBeat } from './recompute_beat';

let times: number[] = [];
const beat = () => createRecomputeBeat({ recompute: () => times.push(Date.now()), intervalMs: 1_000, graceMs: 250 });

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
  times = [];
});
afterEach(() => vi.useRealTimers());

it('recomputes every second on its own until the rounds come, then once per round and never between them', () => {
  const b = beat();
  b.start();
  vi.advanceTimersByTime(2_500);
  expect(times).toEqual([1_000, 2_000]);
  // Rounds every 1,000 ms from 2,600 on: each recomputes at once, the interval stops.
  for (let at = 2_600; at <= 6_600; at += 1_000) {
    vi.setSystemTime(at);
    b.round();
    vi.advanceTimersByTime(999);
  }
  expect(times).toEqual([1_000, 2_000, 2_600, 3_600, 4_600, 5_600, 6_600]);
});

it('takes over with the interval when the rounds stop, and gives way when they come back', () => {
  const b = beat();
  b.start();
  b.round(); // at 0
  vi.advanceTimersByTime(1_250);
  expect(times).toEqual([0, 1_250]); // one late beat, a grace after the missed round
  vi.advanceTimersByTime(2_000);
  expect(times).toEqual([0, 1_250, 2_250, 3_250]);
  vi.advanceTimersByTime(300);
  b.round(); // at 3,550
  vi.advanceTimersByTime(900);
  expect(times).toEqual([0, 1_250, 2_250, 3_250, 3_550]);
});

it('does nothing before it is started and starts once', () => {
  const b = beat();
  b.round();
  b.start();
  b.start();
  vi.advanceTimersByTime(1_000);
  expect(times).toEqual([1_000]);
});
