// Reads the server's timer and work-log answers into typed records. A timer
// snapshot is checked whole where it enters, so a malformed one is refused
// once with a clear message instead of breaking the view every second
// afterwards; the page keeps the snapshot it had. Only the fields the page
// reads are copied; anything else the server sends is dropped here.

import { isLocalDateText } from './dates';
import type {
  DaySeconds,
  DayWeight,
  RequirementInfo,
  TaskNode,
  TimerItem,
  TimerSnapshot,
  WorkLogItem,
} from './timer_types';
import { isObject } from './values';

type Fields = Record<string, unknown>;

class ShapeError extends Error {}

function fail(path: string, expected: string): never {
  throw new ShapeError(`${path}: ${expected}`);
}

function object(value: unknown, path: string): Fields {
  return isObject(value) ? value : fail(path, 'chybí nebo není objekt');
}

function finite(value: unknown, path: string): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fail(path, 'není číslo');
}

function finiteOrNull(value: unknown, path: string): number | null {
  return value === undefined || value === null ? null : finite(value, path);
}

function text(value: unknown, path: string): string {
  return typeof value === 'string' ? value : fail(path, 'není text');
}

function textOrNull(value: unknown, path: string): string | null {
  return value === undefined || value === null ? null : text(value, path);
}

function flag(value: unknown, path: string): boolean {
  return typeof value === 'boolean' ? value : fail(path, 'není true/false');
}

function date(value: unknown, path: string): string {
  return isLocalDateText(value) ? value : fail(path, 'není datum RRRR-MM-DD');
}

function list(value: unknown, path: string): unknown[] {
  return Array.isArray(value) ? value : fail(path, 'chybí nebo není seznam');
}

function listOrNull<T>(value: unknown, path: string, read: (v: unknown, p: string) => T | null): T[] | null {
  if (value === undefined || value === null) return null;
  const out: T[] = [];
  list(value, path).forEach((v, i) => {
    const entry = read(v, `${path}[${i}]`);
    if (entry !== null) out.push(entry);
  });
  return out;
}

function taskNode(value: unknown, path: string): TaskNode {
  const o = object(value, path);
  return {
    id: finite(o.id, `${path}.id`),
    key: text(o.key, `${path}.key`),
    name: textOrNull(o.name, `${path}.name`),
    url: text(o.url, `${path}.url`),
  };
}

function requirement(value: unknown, path: string): RequirementInfo {
  const o = object(value, path);
  return {
    projectName: textOrNull(o.projectName, `${path}.projectName`),
    name: text(o.name, `${path}.name`),
  };
}

function dayWeight(value: unknown, path: string): DayWeight {
  const o = object(value, path);
  return { date: date(o.date, `${path}.date`), weight: finite(o.weight, `${path}.weight`) };
}

// Entries without a positive amount mean nothing to resolve and are skipped
// later anyway; a non-numeric amount is skipped here so it cannot poison a sum.
function daySeconds(value: unknown, path: string): DaySeconds | null {
  const o = object(value, path);
  const day = date(o.date, `${path}.date`);
  return typeof o.seconds === 'number' && Number.isFinite(o.seconds) ? { date: day, seconds: o.seconds } : null;
}

function timerItem(value: unknown, path: string): TimerItem {
  const o = object(value, path);
  return {
    id: finite(o.id, `${path}.id`),
    // Any status other than "active" counts as paused, so it need not be text.
    status: typeof o.status === 'string' ? o.status : 'paused',
    seconds: finite(o.seconds, `${path}.seconds`),
    loggedSeconds: finite(o.loggedSeconds, `${path}.loggedSeconds`),
    days: listOrNull(o.days, `${path}.days`, dayWeight),
    node: taskNode(o.node, `${path}.node`),
    requirement: requirement(o.requirement, `${path}.requirement`),
    solved: flag(o.solved, `${path}.solved`),
  };
}

/**
 * Checks a timer snapshot from the server (or another window) and returns a
 * clean copy. Throws an Error naming the first bad field.
 */
export function parseTimerSnapshot(raw: unknown): TimerSnapshot {
  try {
    const o = object(raw, 'stopky');
    return {
      computedAtEpochMs: finite(o.computedAtEpochMs, 'computedAtEpochMs'),
      runningSinceEpochMs: finiteOrNull(o.runningSinceEpochMs, 'runningSinceEpochMs'),
      notMeasuringSinceEpochMs: finiteOrNull(o.notMeasuringSinceEpochMs, 'notMeasuringSinceEpochMs'),
      awaySinceEpochMs: finiteOrNull(o.awaySinceEpochMs, 'awaySinceEpochMs'),
      paused: flag(o.paused, 'paused'),
      dayCapSeconds: finiteOrNull(o.dayCapSeconds, 'dayCapSeconds'),
      items: list(o.items, 'items').map((item, i) => timerItem(item, `items[${i}]`)),
      idle: listOrNull(o.idle, 'idle', daySeconds),
      away: listOrNull(o.away, 'away', daySeconds),
      pause: listOrNull(o.pause, 'pause', daySeconds),
    };
  } catch (error) {
    if (error instanceof ShapeError) throw new Error(`Neplatný stav stopek ze serveru: ${error.message}`);
    throw error;
  }
}

function workLogItem(value: unknown, path: string): WorkLogItem {
  const o = object(value, path);
  return {
    node: taskNode(o.node, `${path}.node`),
    requirement: requirement(o.requirement, `${path}.requirement`),
    date: date(o.date, `${path}.date`),
    seconds: finite(o.seconds, `${path}.seconds`),
  };
}

/**
 * Reads the `items` list of the work-log answer. A value that is not a list
 * throws; a malformed item is skipped (reported through `onSkip`) so one bad
 * record does not hide the rest of the history.
 */
export function parseWorkLogItems(raw: unknown, onSkip?: (reason: string) => void): WorkLogItem[] {
  if (!Array.isArray(raw)) throw new Error('Neplatná odpověď worklogů ze serveru: items chybí nebo není seznam');
  const items: WorkLogItem[] = [];
  raw.forEach((value, i) => {
    try {
      items.push(workLogItem(value, `items[${i}]`));
    } catch (error) {
      if (!(error instanceof ShapeError)) throw error;
      onSkip?.(`Neplatný záznam worklogu přeskočen: ${error.message}`);
    }
  });
  return items;
}
