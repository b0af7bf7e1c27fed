// The whole state of the timer as the views see it. The owner window builds it;
// every other window receives it whole as the `vx:state` payload.

import type { DayMap, HistoryEntry, RequestRow, TimerView } from './timer_types';

export type ConnectionState = 'connecting' | 'online' | 'offline' | 'signedOut';

/** Per kind: the server still holds idle, away or pause time waiting to be resolved. */
export interface UnresolvedKinds {
  idle: boolean;
  away: boolean;
  pause: boolean;
}

export interface ViewState extends TimerView {
  history: HistoryEntry[];
  /**
   * What the server still holds, also when the user's day edits hide all of
   * it: a card whose days were all deleted stays until the time is resolved.
   */
  unresolved: UnresolvedKinds;
  /** Until when the stopped-timer alert is snoozed; kept by the owner only. */
  snoozeUntil: number | null;
  connection: ConnectionState;
  error: string | null;
}

export type { DayMap, HistoryEntry, RequestRow };

/** The timer fields while the owner holds no snapshot. */
export function emptyTimerView(): TimerView {
  return {
    requests: [],
    paused: false,
    idleDays: {},
    awayDays: {},
    pauseDays: {},
    idleLive: 0,
    away: false,
    pauseLive: 0,
    dayCapSeconds: null,
  };
}

/** Every window's state before any data has arrived. */
export function initialViewState(): ViewState {
  return {
    ...emptyTimerView(),
    history: [],
    unresolved: { idle: false, away: false, pause: false },
    snoozeUntil: null,
    connection: 'connecting',
    error: null,
  };
}

export const stateEvent = 'vx:state';
export const requestEvent = 'vx:request';
export const actionEvent = 'vx:action';
export const connectEvent = 'vx:brix-connect';
export const signOutEvent = 'vx:brix-signout';
