// Moving unlogged time between requests and spreading one request's time
// over the days of its distribution. All functions are pure and never mutate
// their arguments. Callers pass finite numbers: values from outside are
// validated where they enter (timer_parse.ts, the views' inputs).

import { secondsPerHour } from './duration';
import type { DayMap, DayWeight } from './timer_types';

/** The per-day cap of the distribution (8 hours). */
export const maxSecondsPerDay = 8 * secondsPerHour;
/** Below this an amount counts as nothing. */
export const allocationEpsilon = 1e-9;

const capTolerance = 1e-6;
const weightFloor = 0.1;
const roundLimit = 1_000;

export interface HeldRow {
  id: string;
  held: number;
}

/**
 * Moves held time so that the row `id` holds `share` (clamped to 0..1) of the
 * total; the other rows share the rest in proportion to what they held, or
 * equally when they held nothing. The total is preserved and nothing is
 * rounded. Fewer than two rows, a zero total or an unknown id: the same list.
 */
export function redistributeShare<R extends HeldRow>(rows: R[], id: string, share: number): R[] {
  if (rows.length < 2) return rows;
  const total = rows.reduce((sum, r) => sum + r.held, 0);
  if (total <= allocationEpsilon) return rows;
  const target = Math.min(1, Math.max(0, share)) * total;
  const others = rows.filter((r) => r.id !== id);
  if (others.length === rows.length) return rows;
  const rest = total - target;
  const othersSum = others.reduce((sum, r) => sum + r.held, 0);
  return rows.map((r) => {
    if (r.id === id) return { ...r, held: target };
    const held = othersSum <= allocationEpsilon ? rest / others.length : (r.held / othersSum) * rest;
    return { ...r, held };
  });
}

/** The row with `held` set to `seconds`, kept within 0 .. held + 8 hours. */
export function clampHeld<R extends HeldRow>(row: R, seconds: number): R {
  return { ...row, held: Math.min(row.held + maxSecondsPerDay, Math.max(0, seconds)) };
}

/**
 * Spreads `held` seconds over the listed days by weight, no day above the
 * 8-hour cap: what a full day cannot take goes round again to the days still
 * open. When every day is full (or the round limit is hit) the leftover is
 * split equally over all entries, above the cap, so the map always sums to
 * `held`.
 */
export function distributeOverDays(held: number, days: readonly DayWeight[]): DayMap {
  const map: DayMap = {};
  for (const d of days) map[d.date] = 0;
  if (days.length === 0 || held <= allocationEpsilon) return map;

  let left = held;
  let open = days.filter((d) => d.weight > 0);
  let rounds = 0;
  while (left > allocationEpsilon && open.length > 0 && rounds < roundLimit) {
    rounds += 1;
    const weightSum = open.reduce((sum, d) => sum + d.weight, 0);
    if (weightSum <= 0) break;
    let excess = 0;
    const stillOpen: DayWeight[] = [];
    for (const d of open) {
      const portion = (left * d.weight) / weightSum;
      const room = maxSecondsPerDay - map[d.date];
      if (portion >= room) {
        excess += portion - room;
        map[d.date] = maxSecondsPerDay;
      } else {
        map[d.date] += portion;
        stillOpen.push(d);
      }
    }
    left = excess;
    open = stillOpen;
  }

  if (left > allocationEpsilon) {
    const each = left / days.length;
    for (const d of days) map[d.date] += each;
  }
  return map;
}

/** The largest value of the map, never below 0. */
export function largestDay(map: DayMap): number {
  let largest = 0;
  for (const v of Object.values(map)) if (v > largest) largest = v;
  return largest;
}

/** True when some day holds more than the 8-hour cap. */
export function exceedsDailyCap(map: DayMap): boolean {
  return largestDay(map) > maxSecondsPerDay + capTolerance;
}

/** The same days, every weight 1. */
export function equalWeights(days: readonly DayWeight[]): DayWeight[] {
  return days.map((d) => ({ ...d, weight: 1 }));
}

/**
 * Adds the date with the mean of the existing weights (1 for an empty list)
 * and keeps the list in date order. A date already present: the same list.
 */
export function addDay(days: DayWeight[], date: string): DayWeight[] {
  if (days.some((d) => d.date === date)) return days;
  const weight = days.length === 0 ? 1 : days.reduce((sum, d) => sum + d.weight, 0) / days.length;
  return [...days, { date, weight }].sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
}

/** The list without any entry of the date (it may become empty). */
export function removeDay(days: readonly DayWeight[], date: string): DayWeight[] {
  return days.filter((d) => d.date !== date);
}

/** Removes the date when present, else adds it with the mean weight. */
export function toggleDayPresence(days: DayWeight[], date: string): DayWeight[] {
  return days.some((d) => d.date === date) ? removeDay(days, date) : addDay(days, date);
}

/** Changes the date's weight by delta, never below 0.1. */
export function adjustWeight(days: readonly DayWeight[], date: string, delta: number): DayWeight[] {
  return days.map((d) => (d.date === date ? { ...d, weight: Math.max(weightFloor, d.weight + delta) } : d));
}
