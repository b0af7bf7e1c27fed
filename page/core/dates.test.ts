import { describe, expect, it } from 'vitest';
import {
  ageLabel,
  dayLabel,
  isLocalDateText,
  relativeDayLabel,
  shiftDate,
  toLocalDate,
  today,
  weekdayDateLabel,
} from './dates';

// These tests assume the Prague zone (CET/CEST) so the daylight-saving days
// 2026-03-29 (23 hours) and 2026-10-25 (25 hours) are really exercised.
it('runs in the Europe/Prague time zone', () => {
  expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe('Europe/Prague');
});

describe('toLocalDate', () => {
  it.each([
    // 23:30 UTC on 31 Dec is already New Year's Day in Prague.
    [Date.UTC(2026, 11, 31, 23, 30), '2027-01-01'],
    [Date.UTC(2026, 11, 31, 22, 59), '2026-12-31'],
    // Summer: UTC+2.
    [Date.UTC(2026, 5, 30, 22, 0), '2026-07-01'],
    [Date.UTC(2026, 5, 30, 21, 59), '2026-06-30'],
  ])('%s -> %s', (ms, date) => {
    expect(toLocalDate(ms)).toBe(date);
    expect(toLocalDate(new Date(ms))).toBe(date);
    expect(today(ms)).toBe(date);
  });

  it('today() defaults to now', () => {
    expect(today()).toBe(toLocalDate(Date.now()));
  });
});

describe('shiftDate', () => {
  it.each([
    ['2026-03-01', -1, '2026-02-28'],
    ['2024-03-01', -1, '2024-02-29'],
    ['2026-12-31', 1, '2027-01-01'],
    ['2027-01-01', -1, '2026-12-31'],
    ['2026-01-31', 1, '2026-02-01'],
    ['2026-05-10', 0, '2026-05-10'],
    ['2026-05-10', -62, '2026-03-09'],
    // Across the spring change (2026-03-29 has 23 hours) in both directions.
    ['2026-03-28', 1, '2026-03-29'],
    ['2026-03-29', 1, '2026-03-30'],
    ['2026-03-30', -1, '2026-03-29'],
    ['2026-03-29', -1, '2026-03-28'],
    // Across the autumn change (2026-10-25 has 25 hours).
    ['2026-10-24', 1, '2026-10-25'],
    ['2026-10-25', 1, '2026-10-26'],
    ['2026-10-26', -1, '2026-10-25'],
    ['2026-10-25', -1, '2026-10-24'],
    ['2026-10-20', 10, '2026-10-30'],
    ['2026-03-25', 10, '2026-04-04'],
  ])('%s %+d -> %s', (date, n, expected) => {
    expect(shiftDate(date, n)).toBe(expected);
  });

  it('walks every day of a year one by one without skipping or repeating', () => {
    let date = '2025-12-31';
    const seen = new Set<string>();
    for (let i = 0; i < 365; i += 1) {
      date = shiftDate(date, 1);
      seen.add(date);
    }
    expect(seen.size).toBe(365);
    expect(date).toBe('2026-12-31');
    expect(seen.has('2026-03-29')).toBe(true);
    expect(seen.has('2026-10-25')).toBe(true);
  });
});

describe('isLocalDateText', () => {
  it.each([
    ['2026-03-29', true],
    ['2024-02-29', true],
    ['2026-02-29', false],
    ['2026-13-01', false],
    ['2026-00-10', false],
    ['2026-04-31', false],
    ['2026-4-1', false],
    ['2026-04-01T00:00:00Z', false],
    ['', false],
    [20260401, false],
    [null, false],
  ])('%s -> %s', (value, ok) => {
    expect(isLocalDateText(value)).toBe(ok);
  });
});

describe('day labels', () => {
  it.each([
    ['2026-12-07', '2026-12-07', 'Dnes'],
    ['2026-12-06', '2026-12-07', 'Včera'],
    ['2026-12-07', '2026-12-09', 'Po 7. 12.'],
    ['2026-12-08', '2026-12-07', 'Út 8. 12.'],
    ['2026-03-29', '2026-03-30', 'Včera'],
    ['2026-03-29', '2026-04-02', 'Ne 29. 3.'],
    ['2026-10-25', '2026-10-26', 'Včera'],
    ['2026-12-31', '2027-01-01', 'Včera'],
  ])('dayLabel(%s, today %s) = %s', (date, todayText, label) => {
    expect(dayLabel(date, todayText)).toBe(label);
  });

  it.each([
    ['2026-12-07', 'Po 7. 12.'],
    ['2026-01-01', 'Čt 1. 1.'],
    ['2026-03-29', 'Ne 29. 3.'],
    ['2026-10-24', 'So 24. 10.'],
    ['2026-10-23', 'Pá 23. 10.'],
    ['2026-10-21', 'St 21. 10.'],
  ])('weekdayDateLabel(%s) = %s', (date, label) => {
    expect(weekdayDateLabel(date)).toBe(label);
  });

  it('the default today is the current local date', () => {
    expect(dayLabel(today())).toBe('Dnes');
    expect(relativeDayLabel(shiftDate(today(), 1))).toBe('Zítra');
    expect(ageLabel(shiftDate(today(), -1))).toBe('1 den');
  });

  it.each([
    ['2026-12-07', '2026-12-07', ''],
    ['2026-12-08', '2026-12-07', ''],
    ['2026-12-06', '2026-12-07', '1 den'],
    ['2026-12-05', '2026-12-07', '2 dny'],
    ['2026-12-04', '2026-12-07', '3 dny'],
    ['2026-12-03', '2026-12-07', '4 dny'],
    ['2026-12-02', '2026-12-07', '5 dní'],
    ['2026-10-01', '2026-12-07', '67 dní'],
    // Spans containing a 23-hour or 25-hour day still count whole days.
    ['2026-03-28', '2026-03-30', '2 dny'],
    ['2026-03-29', '2026-03-30', '1 den'],
    ['2026-10-24', '2026-10-26', '2 dny'],
    ['2026-10-25', '2026-10-26', '1 den'],
    ['2026-03-01', '2026-04-01', '31 dní'],
  ])('ageLabel(%s, today %s) = %s', (date, todayText, label) => {
    expect(ageLabel(date, todayText)).toBe(label);
  });

  it.each([
    ['2026-12-07', '2026-12-07', 'Dnes'],
    ['2026-12-06', '2026-12-07', 'Včera'],
    ['2026-12-08', '2026-12-07', 'Zítra'],
    ['2026-12-05', '2026-12-07', 'před 2 dny'],
    ['2026-11-30', '2026-12-07', 'před 7 dny'],
    ['2026-12-09', '2026-12-07', 'za 2 dny'],
    ['2026-12-11', '2026-12-07', 'za 4 dny'],
    ['2026-12-12', '2026-12-07', 'za 5 dní'],
    ['2026-03-30', '2026-03-28', 'za 2 dny'],
    ['2026-03-28', '2026-03-30', 'před 2 dny'],
    ['2026-10-26', '2026-10-24', 'za 2 dny'],
    ['2026-10-24', '2026-10-26', 'před 2 dny'],
  ])('relativeDayLabel(%s, today %s) = %s', (date, todayText, label) => {
    expect(relativeDayLabel(date, todayText)).toBe(label);
  });
});
