import { describe, expect, it } from 'vitest';
import { formatDuration, formatHoursMinutes, maxShownSeconds } from './duration';

describe('formatDuration', () => {
  it.each([
    [-5, '0:00'],
    [0, '0:00'],
    [59.4, '0:59'],
    [59.5, '1:00'],
    [600, '10:00'],
    [3_599, '59:59'],
    [3_600, '1:00:00'],
    [3_661, '1:01:01'],
    [36_000, '10:00:00'],
    [360_000, '100:00:00'],
    [Number.NaN, '0:00'],
    [Number.NEGATIVE_INFINITY, '0:00'],
    // Past any amount a timer can hold: bounded, never exponent notation.
    [maxShownSeconds, '99999:59:59'],
    [maxShownSeconds + 1, '99999:59:59'],
    [1e308, '99999:59:59'],
    [Number.POSITIVE_INFINITY, '99999:59:59'],
  ])('%s s -> %s', (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe('formatHoursMinutes', () => {
  it.each([
    [0, '—'],
    [0.4, '—'],
    [-30, '—'],
    [1, '<1m'],
    [29, '<1m'],
    [30, '1m'],
    [3_570, '1h'],
    [3_599, '1h'],
    [3_630, '1h 1m'],
    [5_400, '1h 30m'],
    [7_200, '2h'],
    [Number.NaN, '—'],
    [1e308, '100000h'],
    [Number.POSITIVE_INFINITY, '100000h'],
  ])('%s s -> %s', (seconds, text) => {
    expect(formatHoursMinutes(seconds)).toBe(text);
  });
});
