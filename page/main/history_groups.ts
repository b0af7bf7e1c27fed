// The worked history as the main window lists it: one group per day, newest
// first, shown a month at a time.

import type { HistoryEntry } from '../core/view_state';

export interface HistoryDay {
  date: string;
  entries: HistoryEntry[];
}

/** Day groups shown at first. */
export const initialHistoryDays = 7;
/** Day groups each "Zobrazit více" press adds. */
export const historyDaysStep = 14;

/** Entries grouped by `completedDate` (their order kept inside a day), days newest first. */
export function groupHistoryByDay(history: readonly HistoryEntry[]): HistoryDay[] {
  const byDate = new Map<string, HistoryEntry[]>();
  for (const entry of history) {
    const list = byDate.get(entry.completedDate);
    if (list) list.push(entry);
    else byDate.set(entry.completedDate, [entry]);
  }
  return [...byDate.entries()]
    .map(([date, entries]) => ({ date, entries }))
    .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : 0));
}
