import { describe, expect, it } from 'vitest';
import {
  calendarCells,
  calendarStatus,
  cellClick,
  shiftMonth,
  wheelWeightDelta,
  type CalendarRow,
} from './calendar_logic';

const day = (date: string, weight = 1) => ({ date, weight });

describe('calendarCells', () => {
  it.each([
    // June 2026 starts on a Monday; February 2026 on a Sunday; December 2026 on a Tuesday.
    [{ year: 2026, month: 5 }, '2026-06-01', '2026-07-12'],
    [{ year: 2026, month: 1 }, '2026-01-26', '2026-03-08'],
    [{ year: 2026, month: 11 }, '2026-11-30', '2027-01-10'],
  ])('of %j run from the Monday %s over six weeks to %s', (shown, first, last) => {
    const cells = calendarCells(shown, { held: 0, days: [] }, '2026-12-16');
    expect(cells).toHaveLength(42);
    expect(cells[0].date).toBe(first);
    expect(cells[41].date).toBe(last);
    expect(new Date(`${first}T12:00`).getDay()).toBe(1);
  });

  it('mark days outside the month, after today, and the row days with their seconds', () => {
    const row: CalendarRow = { held: 7_200, days: [day('2026-11-30', 3), day('2026-12-16')] };
    const cells = calendarCells({ year: 2026, month: 11 }, row, '2026-12-16');
    const pick = (date: string) => {
      const c = cells.find((cell) => cell.date === date)!;
      return [c.day, c.inMonth, c.future, c.active, c.seconds];
    };
    expect(pick('2026-11-30')).toEqual([30, false, false, true, 5_400]);
    expect(pick('2026-12-16')).toEqual([16, true, false, true, 1_800]);
    expect(pick('2026-12-17')).toEqual([17, true, true, false, 0]);
  });

  it.each([
    ['two days of equal weight a half second over 8 h each', 57_601, ['2026-12-14', '2026-12-15'], [false, false], true],
    ['one day two seconds over', 28_802, ['2026-12-14'], [true], true],
    ['one day of exactly 8 h', 28_800, ['2026-12-14'], [false], false],
  ])('%s: cells marked %j, footer warns %s', (_case, held, dates, marked, warns) => {
    const row: CalendarRow = { held, days: dates.map((d) => day(d)) };
    const cells = calendarCells({ year: 2026, month: 11 }, row, '2026-12-16');
    expect(dates.map((d) => cells.find((c) => c.date === d)!.over)).toEqual(marked);
    expect(calendarStatus(row, false)).toEqual(
      warns
        ? { text: 'Některý den přesahuje 8 h — přidej další den', danger: true }
        : { text: 'Nejvíce 8h za den', danger: false },
    );
  });
});

describe('calendarStatus', () => {
  it.each([
    [{ held: 0, days: [day('2026-12-14')] }, false, 'Nejvíce — za den', false],
    [{ held: 5_400, days: [day('2026-12-14'), day('2026-12-15', 2)] }, false, 'Nejvíce 1h za den', false],
    [{ held: 99_999, days: [day('2026-12-14')] }, true, 'Musí zůstat aspoň jeden den', true],
  ])('of %j (last-day warning %s) reads %j', (row, warned, text, danger) => {
    expect(calendarStatus(row, warned)).toEqual({ text, danger });
  });
});

describe('a cell click', () => {
  const cell = (active: boolean, future: boolean) => ({ date: '', day: 1, inMonth: true, future, active, seconds: 0, over: false });
  it.each([
    ['the only day', cell(true, false), 1, 'warnLastDay'],
    ['one of two days', cell(true, false), 2, 'toggle'],
    ['a past day not in the row', cell(false, false), 1, 'toggle'],
    ['a future day', cell(false, true), 1, 'nothing'],
    ['an active future day', cell(true, true), 2, 'nothing'],
  ])('on %s does %s', (_case, c, dayCount, outcome) => {
    const row = { held: 0, days: Array.from({ length: dayCount }, (_, i) => day(`2026-12-0${i + 1}`)) };
    expect(cellClick(c, row)).toBe(outcome);
  });
});

describe('month and wheel steps', () => {
  it.each([
    [{ year: 2026, month: 11 }, 1, { year: 2027, month: 0 }],
    [{ year: 2027, month: 0 }, -1, { year: 2026, month: 11 }],
    [{ year: 2026, month: 5 }, 1, { year: 2026, month: 6 }],
  ])('%j shifted by %d is %j', (shown, delta, next) => {
    expect(shiftMonth(shown, delta)).toEqual(next);
  });

  it.each([
    [-100, 0.25],
    [-0.01, 0.25],
    [0, -0.25],
    [3, -0.25],
  ])('a wheel delta of %d changes the weight by %d', (deltaY, change) => {
    expect(wheelWeightDelta(deltaY)).toBe(change);
  });
});
