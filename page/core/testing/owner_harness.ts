// Test support: an owner with its action table over a scripted server.
import { createActionRunner } from '../action_table';
import { createOwner } from '../owner';
import type { TimerCommand } from '../owner';
import type { TimerItem, TimerSnapshot } from '../timer_types';
import { initialViewState, type ViewState } from '../view_state';

export function item(id: number, seconds: number, status = 'active', extra: Partial<TimerItem> = {}): TimerItem {
  return {
    id,
    status,
    seconds,
    loggedSeconds: 0,
    days: null,
    node: { id: 1000 + id, key: `T${id}`, name: null, url: `https://brix.test/T${id}` },
    requirement: { projectName: null, name: `Request ${id}` },
    solved: false,
    ...extra,
  };
}

export function snapshot(patch: Partial<TimerSnapshot> = {}): TimerSnapshot {
  return {
    computedAtEpochMs: Date.now(),
    runningSinceEpochMs: Date.now(),
    notMeasuringSinceEpochMs: null,
    awaySinceEpochMs: null,
    paused: false,
    dayCapSeconds: null,
    items: [item(1, 100), item(2, 200, 'paused')],
    idle: null,
    away: null,
    pause: null,
    ...patch,
  };
}

interface Pending {
  command: TimerCommand;
  resolve: (answer: unknown) => void;
  reject: (error: unknown) => void;
}

/**
 * `answer` decides each command's outcome; by default the server answers at
 * once with a snapshot. `manual` leaves commands waiting in `pending`.
 */
export function ownerHarness(opts: { manual?: boolean; user?: () => unknown } = {}) {
  let state: ViewState = initialViewState();
  const sent: TimerCommand[] = [];
  const pending: Pending[] = [];
  const warnings: unknown[][] = [];
  let timerCalls = 0;
  let timerAnswer: () => Promise<unknown> = async () => snapshot();
  let commandAnswer: (command: TimerCommand) => Promise<unknown> = async () => snapshot();
  let workLogs: (from: string, to: string) => Promise<unknown> = async () => ({ items: [] });
  const owner = createOwner({
    api: {
      timer: () => {
        timerCalls += 1;
        return timerAnswer();
      },
      command: (command) => {
        sent.push(command);
        if (opts.manual) return new Promise((resolve, reject) => pending.push({ command, resolve, reject }));
        return commandAnswer(command);
      },
      workLogs: (from, to) => workLogs(from, to),
    },
    view: { get: () => state, set: (s) => void (state = s) },
    now: () => Date.now(),
    today: () => '2026-12-14',
    currentUserId: opts.user ?? (() => 7),
    warn: (...args) => void warnings.push(args),
  });
  const run = createActionRunner({ owner, view: () => state, now: () => Date.now(), warn: (...args) => void warnings.push(args) });
  return {
    owner,
    run,
    sent,
    pending,
    warnings,
    view: () => state,
    timerCalls: () => timerCalls,
    answerTimer: (fn: () => Promise<unknown>) => void (timerAnswer = fn),
    answerCommands: (fn: (command: TimerCommand) => Promise<unknown>) => void (commandAnswer = fn),
    answerWorkLogs: (fn: (from: string, to: string) => Promise<unknown>) => void (workLogs = fn),
  };
}
