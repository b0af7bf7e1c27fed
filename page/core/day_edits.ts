// The user's local corrections of idle, away and pause time per day. They are
// never sent as such: they only lower what the view shows until the time is
// resolved, and the amount sent with the resolution comes from them.

import type { DayMap } from './timer_types';

export type DayEditKind = 'idle' | 'away' | 'pause';

export interface DayEdit {
  /** Seconds the user wants for each edited day. */
  days: DayMap;
  /** Dates the view showed when the edit was stored, plus the edited ones. */
  known: ReadonlySet<string>;
  /** Local ms at which a pause edit was stored; the running pause counts from it. */
  liveFrom?: number;
}

/**
 * The server's day map after the user's edit: an edit can only lower a day,
 * a known date missing from the edit was deleted, a date the server added
 * since keeps its value. Days that end at 0 or less are left out.
 */
export function applyDayEdits(serverMap: DayMap, edit: DayEdit | null | undefined): DayMap {
  if (!edit) return serverMap;
  const out: DayMap = {};
  for (const [date, server] of Object.entries(serverMap)) {
    let value: number;
    if (Object.prototype.hasOwnProperty.call(edit.days, date)) value = Math.min(edit.days[date], server);
    else if (edit.known.has(date)) value = 0;
    else value = server;
    if (value > 0) out[date] = value;
  }
  return out;
}
