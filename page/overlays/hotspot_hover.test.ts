import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createHotspotHover } from './hotspot_hover';

let shows: number[];
let inside: boolean;
let delay: number;
const hover = () =>
  createHotspotHover({
    now: () => Date.now(),
    delayMs: () => delay,
    showPanel: () => shows.push(Date.now()),
    cursorInside: async () => inside,
  });

beforeEach(() => {
  vi.useFakeTimers({ now: 10_000 });
  shows = [];
  inside = true;
  delay = 0;
});
afterEach(() => vi.useRealTimers());

describe('hotspot hover without a delay', () => {
  it('opens the panel at once and at most once per 120 ms while the mouse moves', async () => {
    const h = hover();
    for (let t = 0; t < 1_000; t += 10) {
      h.hover();
      await vi.advanceTimersByTimeAsync(10);
    }
    expect(shows.map((t) => t - 10_000)).toEqual([0, 120, 240, 360, 480, 600, 720, 840, 960]);
  });
});

describe('hotspot hover with a delay of 300 ms', () => {
  beforeEach(() => {
    delay = 300;
  });

  it.each<[string, Array<[number, 'hover' | 'cancel']>, boolean, number[]]>([
    ['enter and leave within the delay: nothing', [[0, 'hover'], [200, 'cancel']], true, []],
    ['enter and stay: once, after the delay', [[0, 'hover']], true, [300]],
    ['moving inside does not restart the wait', [[0, 'hover'], [100, 'hover'], [250, 'hover']], true, [300]],
    ['still waiting after the mouse left the window: nothing', [[0, 'hover']], false, []],
    ['leave, then enter again: the wait starts over', [[0, 'hover'], [200, 'cancel'], [250, 'hover']], true, [550]],
  ])('%s', async (_name, steps, cursorInside, expected) => {
    inside = cursorInside;
    const h = hover();
    let at = 0;
    for (const [t, step] of steps) {
      await vi.advanceTimersByTimeAsync(t - at);
      at = t;
      h[step]();
    }
    await vi.advanceTimersByTimeAsync(2_000);
    expect(shows.map((t) => t - 10_000)).toEqual(expected);
  });
});
