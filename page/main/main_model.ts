// What the main window derives from the view state and its own small state:
// the row groups, the per-day maps of the resolution cards, the header's user
// and title, the sign-in error line and the row menu's place. All pure.

import type { UserInfo } from '../core/auth';
import { shareOfTotal } from '../core/percent';
import type { DayMap, RequestRow, ViewState } from '../core/view_state';

export interface RowWithIndex {
  row: RequestRow;
  /** The row's position in the whole of `requests`: its colour. */
  index: number;
}

/** Active and paused rows, each in the order of `requests`, with their colour index. */
export function rowGroups(requests: readonly RequestRow[]): { active: RowWithIndex[]; paused: RowWithIndex[] } {
  const active: RowWithIndex[] = [];
  const paused: RowWithIndex[] = [];
  requests.forEach((row, index) => {
    if (row.status === 'active') active.push({ row, index });
    else if (row.status === 'paused') paused.push({ row, index });
  });
  return { active, paused };
}

/** A copy of the day map with the running part (when above 0) added on today's date. */
export function withLiveToday(days: DayMap, live: number, todayText: string): DayMap {
  const out: DayMap = { ...days };
  if (live > 0) out[todayText] = (out[todayText] ?? 0) + live;
  return out;
}

/** The day maps the resolution cards and their day editors show. */
export function cardDayMaps(s: ViewState, todayText: string): { idle: DayMap; away: DayMap; pause: DayMap } {
  return {
    idle: withLiveToday(s.idleDays, s.idleLive, todayText),
    away: s.awayDays,
    pause: withLiveToday(s.pauseDays, s.pauseLive, todayText),
  };
}

/** The number of dates with time on them. */
export function dayCount(days: DayMap): number {
  return Object.values(days).filter((v) => v > 0).length;
}

/** The user as the header shows them: the name, else the e-mail, else nothing. */
export function userLabel(user: UserInfo | null | undefined): string {
  if (!user) return '';
  return user.name || user.email || '';
}

/** "Chronodeck", the version when known, and " — " with the user when there is one. */
export function windowTitle(version: string, label: string): string {
  let title = 'Chronodeck';
  if (version) title += ` ${version}`;
  if (label) title += ` — ${label}`;
  return title;
}

/**
 * The text shown under the signed-out banner after a failed sign-in; null for
 * a sign-in the user cancelled (its rejection is the text "canceled").
 */
export function signInErrorText(err: unknown): string | null {
  let message: string;
  if (err instanceof Error) message = err.message;
  else if (typeof err === 'string') message = err;
  else message = 'Přihlášení selhalo.';
  return message === 'canceled' ? null : message;
}

/** Width with which the row menu's place is computed. */
export const rowMenuWidth = 236;

/** The row menu's top-left corner: kept 8 px off the right edge and at least 140 px above the bottom. */
export function rowMenuPosition(x: number, y: number, innerWidth: number, innerHeight: number): { left: number; top: number } {
  return {
    left: Math.max(6, Math.min(x, innerWidth - rowMenuWidth - 8)),
    top: Math.min(y, innerHeight - 140),
  };
}

/** A row's share of the whole unlogged time, in whole percent (0 when nothing is unlogged), 0 to 100. */
export function sharePercent(held: number, total: number): number {
  return Math.round(shareOfTotal(held, total));
}
