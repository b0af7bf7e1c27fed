// Checks the arguments of an action before the owner runs it. Actions come
// from other windows and from the native tray as `vx:action` payloads, so
// nothing about them is trusted: a bad argument rejects the whole action
// rather than reaching the server as null or NaN.

import { isLocalDateText } from './dates';
import { parseTimerSnapshot } from './timer_parse';
import type { DayMap, TimerSnapshot } from './timer_types';
import { isObject } from './values';

export type ActionArgs = Record<string, unknown>;

export type ActionCheck = { ok: true; args: ActionArgs } | { ok: false; reason: string };

class ArgError extends Error {}

type Reader = (value: unknown, key: string) => unknown;

function bad(key: string, expected: string): never {
  throw new ArgError(`${key}: ${expected}`);
}

/** A row or item id: a safe integer, given as a number or its decimal text. */
const id: Reader = (value, key) => {
  const n = typeof value === 'string' && /^-?\d+$/.test(value.trim()) ? Number(value) : value;
  if (typeof n !== 'number' || !Number.isSafeInteger(n)) bad(key, 'není celé číslo');
  return String(n);
};

const finite: Reader = (value, key) =>
  typeof value === 'number' && Number.isFinite(value) ? value : bad(key, 'není konečné číslo');

/** An amount that may be left out (the whole amount the server holds). */
const optionalFinite: Reader = (value, key) => (value === undefined || value === null ? undefined : finite(value, key));

const date: Reader = (value, key) => (isLocalDateText(value) ? value : bad(key, 'není datum RRRR-MM-DD'));

const text: Reader = (value, key) => (typeof value === 'string' ? value : bad(key, 'není text'));

const dayMap: Reader = (value, key): DayMap => {
  if (!isObject(value)) bad(key, 'není mapa dnů');
  const out: DayMap = {};
  for (const [day, seconds] of Object.entries(value as Record<string, unknown>)) {
    out[date(day, `${key}.${day}`) as string] = finite(seconds, `${key}.${day}`) as number;
  }
  return out;
};

const snapshot: Reader = (value): TimerSnapshot => {
  try {
    return parseTimerSnapshot(value);
  } catch (err) {
    throw new ArgError(err instanceof Error ? err.message : String(err));
  }
};

const none = {};
const byName: Record<string, Record<string, Reader>> = {
  togglePause: none,
  snooze: { minutes: finite },
  pauseRow: { id },
  resumeRow: { id },
  setAbsolute: { id, seconds: finite },
  redistribute: { id, share: finite },
  redistributePair: { idA: id, idB: id, heldA: finite, heldB: finite },
  toggleDay: { id, date },
  adjustDayWeight: { id, date, delta: finite },
  equalizeDays: { id },
  applyIdle: { amount: optionalFinite },
  dismissIdle: none,
  commitIdleDays: { days: dayMap },
  applyAway: { amount: optionalFinite },
  dismissAway: none,
  commitAwayDays: { days: dayMap },
  applyPause: { amount: optionalFinite },
  dismissPause: none,
  commitPauseDays: { days: dayMap },
  applyTimer: { timer: snapshot },
  soloRow: { id },
  removeByTno: { tno: text },
  clearError: none,
  showError: { message: text },
};

/**
 * Reads the arguments of the named action into clean values: ids become
 * decimal text of a safe integer, numbers must be finite, dates real
 * "YYYY-MM-DD" days, a timer a whole snapshot. Unknown names and bad
 * arguments give a reason instead.
 */
export function checkAction(name: unknown, args: unknown): ActionCheck {
  if (typeof name !== 'string' || !Object.prototype.hasOwnProperty.call(byName, name)) {
    return { ok: false, reason: `neznámá akce ${String(name)}` };
  }
  const given = args === undefined || args === null ? {} : args;
  if (!isObject(given)) return { ok: false, reason: `${name}: argumenty nejsou objekt` };
  const source = given as Record<string, unknown>;
  const out: ActionArgs = {};
  try {
    for (const [key, read] of Object.entries(byName[name])) out[key] = read(source[key], key);
  } catch (err) {
    if (err instanceof ArgError) return { ok: false, reason: `${name}: ${err.message}` };
    throw err;
  }
  return { ok: true, args: out };
}
