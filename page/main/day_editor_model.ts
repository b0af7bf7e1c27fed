// The per-day editor's arithmetic: the user lowers or deletes single days of
// idle, away or pause time on a copy taken when the editor opened.

import type { DayMap } from '../core/view_state';

/** The edited dates, newest first. */
export function datesNewestFirst(days: DayMap): string[] {
  return Object.keys(days).sort((a, b) => (a < b ? 1 : a > b ? -1 : 0));
}

export function daysTotal(days: DayMap): number {
  let sum = 0;
  for (const v of Object.values(days)) sum += v;
  return sum;
}

/**
 * The slider's maximum for a date: what the current props report for it (so a
 * day can be lowered, never raised above the server's value), at least 1.
 */
export function daySliderMax(current: DayMap, date: string): number {
  return Math.max(1, current[date] ?? 0);
}

/** The edited map with one date set to a slider value, in whole seconds. */
export function setDay(edited: DayMap, date: string, value: number): DayMap {
  return { ...edited, [date]: Math.round(value) };
}

/** The edited map without a date. */
export function deleteDay(edited: DayMap, date: string): DayMap {
  const out = { ...edited };
  delete out[date];
  return out;
}
