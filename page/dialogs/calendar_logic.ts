// The day calendar's month grid and texts: six Monday-first weeks around the
// shown month, each day with its share of the request's unlogged time.
import { distributeOverDays, exceedsDailyCap, largestDay, maxSecondsPerDay } from '../core/allocation';
import { toLocalDate } from '../core/dates';
import { formatHoursMinutes } from '../core/duration';
import type { DayWeight } from '../core/timer_types';

export const monthNames = [
  'leden',
  'únor',
  'březen',
  'duben',
  'květen',
  'červen',
  'červenec',
  'srpen',
  'září',
  'říjen',
  'listopad',
  'prosinec',
] as const;

export const weekdayHeaders = ['Po', 'Út', 'St', 'Čt', 'Pá', 'So', 'Ne'] as const;

/** One wheel step changes a day's weight by this much. */
export const wheelWeightStep = 0.25;

/**
 * A cell is marked above the cap plus a second, so a day that the equal split
 * leaves a fraction above 8 h is not marked, while the footer still warns.
 */
export const cellOverSeconds = maxSecondsPerDay + 1;

export const lastDayWarning = 'Musí zůstat aspoň jeden den';
export const overCapWarning = 'Některý den přesahuje 8 h — přidej další den';

export interface ShownMonth {
  year: number;
  /** 0 (January) to 11. */
  month: number;
}

export interface CalendarCell {
  date: string;
  day: number;
  inMonth: boolean;
  future: boolean;
  active: boolean;
  seconds: number;
  over: boolean;
}

export interface CalendarRow {
  held: number;
  days: readonly DayWeight[];
}

export function monthOf(date: Date): ShownMonth {
  return { year: date.getFullYear(), month: date.getMonth() };
}

/** The month `delta` months after the shown one, across year ends. */
export function shiftMonth({ year, month }: ShownMonth, delta: number): ShownMonth {
  const index = year * 12 + month + delta;
  return { year: Math.floor(index / 12), month: ((index % 12) + 12) % 12 };
}

/** The 42 cells of the grid: from the Monday on or before the first of the month, six whole weeks. */
export function calendarCells(shown: ShownMonth, row: CalendarRow, todayText: string): CalendarCell[] {
  const first = new Date(shown.year, shown.month, 1);
  const lead = (first.getDay() + 6) % 7;
  const seconds = distributeOverDays(row.held, row.days);
  const active = new Set(row.days.map((d) => d.date));
  const cells: CalendarCell[] = [];
  for (let k = 0; k < 42; k++) {
    const day = new Date(shown.year, shown.month, 1 - lead + k);
    const date = toLocalDate(day);
    const daySeconds = seconds[date] ?? 0;
    cells.push({
      date,
      day: day.getDate(),
      inMonth: day.getMonth() === shown.month,
      future: date > todayText,
      active: active.has(date),
      seconds: daySeconds,
      over: daySeconds > cellOverSeconds,
    });
  }
  return cells;
}

export interface CalendarStatus {
  text: string;
  danger: boolean;
}

/** The footer's status: the last-day warning, the over-cap warning, or the largest day. */
export function calendarStatus(row: CalendarRow, lastDayWarned: boolean): CalendarStatus {
  if (lastDayWarned) return { text: lastDayWarning, danger: true };
  const seconds = distributeOverDays(row.held, row.days);
  if (exceedsDailyCap(seconds)) return { text: overCapWarning, danger: true };
  return { text: `Nejvíce ${formatHoursMinutes(largestDay(seconds))} za den`, danger: false };
}

export type CellClick = 'toggle' | 'warnLastDay' | 'nothing';

/** What a click on a cell does: future days do nothing, the only day cannot be removed. */
export function cellClick(cell: CalendarCell, row: CalendarRow): CellClick {
  if (cell.future) return 'nothing';
  if (cell.active && row.days.length === 1) return 'warnLastDay';
  return 'toggle';
}

/** The weight change of one wheel event: up (away from the user) adds, anything else takes. */
export function wheelWeightDelta(deltaY: number): number {
  return deltaY < 0 ? wheelWeightStep : -wheelWeightStep;
}
