// Local calendar days written "YYYY-MM-DD". Every computation here goes
// through the local calendar (Date's local fields): a date text is never
// parsed as UTC and days are never shifted by adding 86,400,000 ms, so
// daylight-saving days of 23 or 25 hours neither skip nor repeat a date.

import { roundHalfUp } from './duration';

/** Indexed by the weekday number, 0 = Sunday. */
export const weekdayAbbreviations = ['Ne', 'Po', 'Út', 'St', 'Čt', 'Pá', 'So'] as const;

const msPerDay = 86_400_000;
const dateTextPattern = /^(\d{4})-(\d{2})-(\d{2})$/;

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/** The local calendar date of a point in time (a Date or epoch ms). */
export function toLocalDate(t: Date | number): string {
  const d = typeof t === 'number' ? new Date(t) : t;
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** Today's local date, or the local date of the given point in time. */
export function today(t: Date | number = Date.now()): string {
  return toLocalDate(t);
}

// Local midnight of year/month/day, letting the day run over into
// neighbouring months. setFullYear keeps years below 100 literal, which the
// Date constructor would map into the 1900s.
function localMidnight(year: number, month: number, day: number): Date {
  const d = new Date(2000, 0, 1);
  d.setFullYear(year, month - 1, day);
  d.setHours(0, 0, 0, 0);
  return d;
}

function splitDate(date: string): [number, number, number] {
  const [y, m, d] = date.split('-').map(Number);
  return [y, m, d];
}

function midnightOf(date: string): Date {
  return localMidnight(...splitDate(date));
}

/**
 * True for a "YYYY-MM-DD" text naming a real calendar day. Dates arriving
 * from outside are checked with this before any of the functions below sees
 * them; those assume well-formed input.
 */
export function isLocalDateText(value: unknown): value is string {
  if (typeof value !== 'string') return false;
  const match = dateTextPattern.exec(value);
  if (!match) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (month < 1 || month > 12 || day < 1) return false;
  return toLocalDate(localMidnight(year, month, day)) === value;
}

/** The local date n calendar days after `date` (n may be negative). */
export function shiftDate(date: string, n: number): string {
  const [y, m, d] = splitDate(date);
  return toLocalDate(localMidnight(y, m, d + n));
}

// Whole days from one local midnight to another; rounding absorbs the
// 23- and 25-hour days around daylight-saving changes.
function daysBetween(from: string, to: string): number {
  return roundHalfUp((midnightOf(to).getTime() - midnightOf(from).getTime()) / msPerDay);
}

/** "Po 7. 12.": weekday abbreviation, then day and month unpadded. */
export function weekdayDateLabel(date: string): string {
  const d = midnightOf(date);
  return `${weekdayAbbreviations[d.getDay()]} ${d.getDate()}. ${d.getMonth() + 1}.`;
}

/** "Dnes", "Včera", or the weekday-and-date label. */
export function dayLabel(date: string, todayText: string = today()): string {
  if (date === todayText) return 'Dnes';
  if (date === shiftDate(todayText, -1)) return 'Včera';
  return weekdayDateLabel(date);
}

/** How many days ago: "" for today or the future, "1 den", "3 dny", "5 dní". */
export function ageLabel(date: string, todayText: string = today()): string {
  const n = daysBetween(date, todayText);
  if (n <= 0) return '';
  if (n === 1) return '1 den';
  if (n <= 4) return `${n} dny`;
  return `${n} dní`;
}

/** "Dnes", "Včera", "Zítra", "před 3 dny", "za 3 dny" or "za 5 dní". */
export function relativeDayLabel(date: string, todayText: string = today()): string {
  const n = daysBetween(todayText, date);
  if (n === 0) return 'Dnes';
  if (n === -1) return 'Včera';
  if (n === 1) return 'Zítra';
  if (n < 0) return `před ${-n} dny`;
  if (n <= 4) return `za ${n} dny`;
  return `za ${n} dní`;
}
