// Derived facts of a view state. All pure; each takes the state to read
// (the store's wrappers default it to the current one).

import type { DayMap } from './timer_types';
import type { ViewState } from './view_state';

type Rows = Pick<ViewState, 'requests'>;

function sumOf(map: DayMap): number {
  let sum = 0;
  for (const v of Object.values(map)) sum += v;
  return sum;
}

export const activeRows = (s: Rows) => s.requests.filter((r) => r.status === 'active');

export const hasActive = (s: Rows): boolean => s.requests.some((r) => r.status === 'active');

export const totalUnlogged = (s: Rows): number =>
  s.requests.reduce((sum, r) => (r.status === 'historical' ? sum : sum + r.held), 0);

export const activeUnlogged = (s: Rows): number =>
  s.requests.reduce((sum, r) => (r.status === 'active' ? sum + r.held : sum), 0);

export const isStopped = (s: Pick<ViewState, 'requests' | 'paused'>): boolean => s.paused || !hasActive(s);

/** The stopped-timer alert is due: signed in, stopped, and no snooze running. */
export function alertNeeded(
  s: Pick<ViewState, 'requests' | 'paused' | 'connection' | 'snoozeUntil'>,
  now: number = Date.now(),
): boolean {
  if (s.connection === 'signedOut' || !isStopped(s)) return false;
  return s.snoozeUntil === null || now >= s.snoozeUntil;
}

export const idleTotal = (s: Pick<ViewState, 'idleDays' | 'idleLive'>): number => sumOf(s.idleDays) + s.idleLive;

export const awayTotal = (s: Pick<ViewState, 'awayDays'>): number => sumOf(s.awayDays);

export const pauseTotal = (s: Pick<ViewState, 'pauseDays' | 'pauseLive'>): number => sumOf(s.pauseDays) + s.pauseLive;
