import { describe, expect, it } from 'vitest';
import {
  addDay,
  adjustWeight,
  clampHeld,
  distributeOverDays,
  equalWeights,
  exceedsDailyCap,
  largestDay,
  maxSecondsPerDay,
  redistributeShare,
  removeDay,
  toggleDayPresence,
} from './allocation';
import { shiftDate } from './dates';
import type { DayMap, DayWeight } from './timer_types';

const rows = (...held: number[]) => held.map((h, i) => ({ id: String(i + 1), held: h, tno: `T${i + 1}` }));
const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
const days = (...weights: number[]): DayWeight[] =>
  weights.map((weight, i) => ({ date: shiftDate('2026-03-27', i), weight }));

describe('redistributeShare', () => {
  it('gives the row its share and splits the rest by what the others held', () => {
    const out = redistributeShare(rows(100, 300, 600), '1', 0.5);
    expect(out.map((r) => r.held)).toEqual([500, expect.closeTo(166.6667, 3), expect.closeTo(333.3333, 3)]);
    expect(sum(out.map((r) => r.held))).toBeCloseTo(1_000, 9);
    expect(out.map((r) => r.tno)).toEqual(['T1', 'T2', 'T3']);
  });

  it.each([
    [1.5, [1_000, 0, 0]],
    [-1, [0, 300 * (1_000 / 900), 600 * (1_000 / 900)]],
    [1, [1_000, 0, 0]],
    [0, [0, 1_000 / 3, 2_000 / 3]],
  ])('clamps share %s into 0..1', (share, expected) => {
    const out = redistributeShare(rows(100, 300, 600), '1', share);
    out.forEach((r, i) => expect(r.held).toBeCloseTo(expected[i], 9));
  });

  it('splits the rest equally when every other row holds nothing', () => {
    const out = redistributeShare(rows(900, 0, 0), '1', 0.4);
    expect(out.map((r) => r.held)).toEqual([360, 270, 270]);
  });

  it.each([
    ['an unknown id', rows(100, 300), '9'],
    ['a single row', rows(100), '1'],
    ['a zero total', rows(0, 0, 0), '1'],
    ['no rows', rows(), '1'],
  ])('returns the same list for %s', (_label, input, id) => {
    expect(redistributeShare(input, id, 0.5)).toBe(input);
  });

  it('does not touch the rows it was given', () => {
    const input = rows(100, 300);
    redistributeShare(input, '2', 0.1);
    expect(input.map((r) => r.held)).toEqual([100, 300]);
  });
});

describe('clampHeld', () => {
  it.each([
    [-10, 0],
    [5_000, 5_000],
    [40_000, 29_800],
    [29_800, 29_800],
    [0, 0],
  ])('held 1,000 set to %s gives %s', (seconds, held) => {
    const row = { id: '1', held: 1_000, tno: 'T1' };
    expect(clampHeld(row, seconds)).toEqual({ id: '1', held, tno: 'T1' });
    expect(row.held).toBe(1_000);
  });
});

describe('distributeOverDays', () => {
  it.each<[string, number, DayWeight[], number[]]>([
    ['equal weights', 36_000, days(1, 1), [18_000, 18_000]],
    ['weights 3 and 1', 36_000, days(3, 1), [27_000, 9_000]],
    ['a capped day passes its excess on', 36_000, days(9, 1), [28_800, 7_200]],
    ['every day full: the leftover goes above the cap equally', 72_000, days(1, 1), [36_000, 36_000]],
    ['weight 0 gets nothing while others have room', 10_000, days(1, 0), [10_000, 0]],
    ['weight 0 shares the leftover above the caps', 72_000, days(1, 0), [28_800 + 21_600, 21_600]],
    ['only zero weights: all of it is leftover', 600, days(0, 0, 0), [200, 200, 200]],
    ['negative weights are never open', 3_600, days(-1, 1), [0, 3_600]],
    ['overflow that fills a second day in round 2', 70_000, days(6, 3, 1), [28_800, 28_800, 12_400]],
    ['held 0', 0, days(1, 2), [0, 0]],
    ['a tiny amount counts as nothing', 1e-10, days(1), [0]],
  ])('%s', (_label, held, list, expected) => {
    const map = distributeOverDays(held, list);
    expect(Object.keys(map)).toEqual(list.map((d) => d.date));
    Object.values(map).forEach((v, i) => expect(v).toBeCloseTo(expected[i], 6));
  });

  it('gives an empty map for an empty list', () => {
    expect(distributeOverDays(5_000, [])).toEqual({});
  });

  it('treats a date listed twice as one key that takes both portions', () => {
    const map = distributeOverDays(3_000, [
      { date: '2026-03-29', weight: 1 },
      { date: '2026-03-29', weight: 1 },
      { date: '2026-03-30', weight: 1 },
    ]);
    expect(map).toEqual({ '2026-03-29': 2_000, '2026-03-30': 1_000 });
  });

  it('adds leftover once per entry, so a repeated date above the cap gets two parts', () => {
    const list = [
      { date: '2026-03-29', weight: 1 },
      { date: '2026-03-29', weight: 1 },
    ];
    const map = distributeOverDays(40_000, list);
    expect(map['2026-03-29']).toBeCloseTo(40_000, 6);
  });

  it('always sums to held, whatever the weights and amount', () => {
    // A fixed pseudo-random walk over many shapes; deterministic so a failure reproduces.
    let seed = 12_345;
    const next = () => {
      seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648;
      return seed / 2_147_483_648;
    };
    for (let n = 0; n < 500; n += 1) {
      const count = 1 + Math.floor(next() * 8);
      const list = days(...Array.from({ length: count }, () => (next() < 0.15 ? 0 : 0.1 + next() * 5)));
      const held = next() * 12 * maxSecondsPerDay;
      const map = distributeOverDays(held, list);
      expect(sum(Object.values(map))).toBeCloseTo(held, 5);
      for (const v of Object.values(map)) expect(v).toBeGreaterThanOrEqual(0);
      const openDays = list.filter((d) => d.weight > 0).length;
      if (held <= openDays * maxSecondsPerDay - 1e-3) {
        expect(exceedsDailyCap(map)).toBe(false);
      }
    }
  });
});

describe('largestDay and exceedsDailyCap', () => {
  it.each<[DayMap, number, boolean]>([
    [{}, 0, false],
    [{ a: -5, b: -1 }, 0, false],
    [{ a: 100, b: 28_800 }, 28_800, false],
    [{ a: 28_800.0000005 }, 28_800.0000005, false],
    [{ a: 28_800.01 }, 28_800.01, true],
    [{ a: 40_000, b: 1 }, 40_000, true],
  ])('%j: largest %s, over cap %s', (map, largest, over) => {
    expect(largestDay(map)).toBe(largest);
    expect(exceedsDailyCap(map)).toBe(over);
  });
});

describe('day weight lists', () => {
  const list: DayWeight[] = [
    { date: '2026-03-27', weight: 1 },
    { date: '2026-03-30', weight: 2 },
  ];

  it('equalWeights sets every weight to 1 and keeps the dates', () => {
    expect(equalWeights(list)).toEqual([
      { date: '2026-03-27', weight: 1 },
      { date: '2026-03-30', weight: 1 },
    ]);
    expect(list[1].weight).toBe(2);
  });

  it('addDay inserts with the mean weight in date order', () => {
    expect(addDay(list, '2026-03-29')).toEqual([
      { date: '2026-03-27', weight: 1 },
      { date: '2026-03-29', weight: 1.5 },
      { date: '2026-03-30', weight: 2 },
    ]);
    expect(addDay(list, '2026-04-01').map((d) => d.date)).toEqual(['2026-03-27', '2026-03-30', '2026-04-01']);
    expect(addDay([], '2026-03-29')).toEqual([{ date: '2026-03-29', weight: 1 }]);
    expect(list).toHaveLength(2);
  });

  it('addDay of a present date returns the same list', () => {
    expect(addDay(list, '2026-03-30')).toBe(list);
  });

  it('removeDay drops every entry of the date and may empty the list', () => {
    const doubled = [...list, { date: '2026-03-27', weight: 3 }];
    expect(removeDay(doubled, '2026-03-27')).toEqual([{ date: '2026-03-30', weight: 2 }]);
    expect(removeDay([{ date: '2026-03-27', weight: 1 }], '2026-03-27')).toEqual([]);
  });

  it('toggleDayPresence twice brings the day back with the mean of the others, not its old weight', () => {
    const three: DayWeight[] = [
      { date: '2026-03-27', weight: 1 },
      { date: '2026-03-28', weight: 5 },
      { date: '2026-03-30', weight: 3 },
    ];
    const without = toggleDayPresence(three, '2026-03-28');
    expect(without.map((d) => d.date)).toEqual(['2026-03-27', '2026-03-30']);
    expect(toggleDayPresence(without, '2026-03-28')).toEqual([
      { date: '2026-03-27', weight: 1 },
      { date: '2026-03-28', weight: 2 },
      { date: '2026-03-30', weight: 3 },
    ]);
  });

  it.each([
    [0.2, -0.25, 0.1],
    [1, 0.25, 1.25],
    [1, -0.25, 0.75],
    [0.1, -0.25, 0.1],
  ])('adjustWeight %s by %s gives %s', (weight, delta, expected) => {
    const input = [
      { date: '2026-03-27', weight },
      { date: '2026-03-28', weight: 1 },
    ];
    expect(adjustWeight(input, '2026-03-27', delta)).toEqual([
      { date: '2026-03-27', weight: expected },
      { date: '2026-03-28', weight: 1 },
    ]);
  });

  it('adjustWeight of a date not in the list changes nothing', () => {
    expect(adjustWeight(list, '2026-01-01', 1)).toEqual(list);
  });
});
