// The owner's table of actions: what each user action does to the owner's
// state and which timer commands it sends. Arguments are checked before a
// handler sees them (action_validation.ts), so handlers take clean values.

import { clampHeld, equalWeights, adjustWeight, redistributeShare, toggleDayPresence } from './allocation';
import { checkAction, type ActionArgs } from './action_validation';
import type { DayEditKind } from './day_edits';
import type { Owner, TimerCommand } from './owner';
import { awayTotal, idleTotal, pauseTotal } from './selectors';
import type { DayMap, DayWeight, RequestRow, TimerSnapshot } from './timer_types';
import type { ViewState } from './view_state';

export interface ActionTableDeps {
  owner: Owner;
  view: () => ViewState;
  now: () => number;
  warn: (...args: unknown[]) => void;
}

export type ActionHandler = (args: ActionArgs) => void;

/** Rounds halves up. */
const roundHalfUp = (x: number): number => Math.floor(x + 0.5);

export function createActionHandlers(deps: ActionTableDeps): Record<string, ActionHandler> {
  const { owner } = deps;
  const findRow = (id: string): RequestRow | undefined => deps.view().requests.find((r) => r.id === id);
  const enqueue = (command: TimerCommand): void => void owner.enqueueCommand(command);

  const editRowDays = (id: string, change: (days: DayWeight[]) => DayWeight[]): void => {
    const row = findRow(id);
    if (!row) return;
    const days = change(row.days);
    // A request always keeps at least one day.
    if (days.length === 0) return;
    owner.optimisticCommand(`days:${id}`, { command: 'set_days', itemId: Number(id), days }, [[Number(id), { days }]]);
  };

  const resolveTime = (kind: DayEditKind, apply: boolean, amount?: number): void => {
    const view = deps.view();
    const total = kind === 'idle' ? idleTotal(view) : kind === 'away' ? awayTotal(view) : pauseTotal(view);
    const send = amount !== undefined && (amount < total || owner.dayEdit(kind) !== undefined);
    const command: TimerCommand =
      kind === 'idle' ? { command: 'resolve_idle', subtract: apply } : { command: `resolve_${kind}`, add: apply };
    if (apply && send) command.seconds = Math.max(0, roundHalfUp(amount as number));
    void owner.enqueueCommand(command).then(() => {
      if (owner.error() === null) owner.dropDayEdit(kind);
    });
  };

  const setHeld = (id: string, seconds: number): void => {
    owner.optimisticCommand(`held:${id}`, { command: 'set_held', itemId: Number(id), seconds }, [
      [Number(id), { seconds }],
    ]);
  };

  const id = (args: ActionArgs): string => args.id as string;
  const num = (args: ActionArgs, key: string): number => args[key] as number;
  const amount = (args: ActionArgs): number | undefined => args.amount as number | undefined;

  return {
    togglePause: () => enqueue({ command: deps.view().paused ? 'resume_all' : 'pause_all' }),
    snooze: (args) => owner.setSnooze(deps.now() + num(args, 'minutes') * 60_000),
    pauseRow: (args) => enqueue({ command: 'pause_item', itemId: Number(id(args)) }),
    resumeRow: (args) => enqueue({ command: 'resume_item', itemId: Number(id(args)) }),
    setAbsolute: (args) => {
      const row = findRow(id(args));
      if (!row) return;
      setHeld(row.id, clampHeld(row, num(args, 'seconds')).held);
    },
    redistribute: (args) => {
      const share = Math.min(1, Math.max(0, num(args, 'share')));
      const rows = deps.view().requests.filter((r) => r.status !== 'historical');
      const moved = redistributeShare(rows, id(args), share);
      // The server gets only the share and splits the rest itself; the view shows every row moved.
      owner.optimisticCommand(
        `share:${id(args)}`,
        { command: 'set_share', itemId: Number(id(args)), share },
        moved.map((r) => [Number(r.id), { seconds: r.held }] as [number, { seconds: number }]),
      );
    },
    redistributePair: (args) => {
      setHeld(args.idA as string, Math.max(0, num(args, 'heldA')));
      setHeld(args.idB as string, Math.max(0, num(args, 'heldB')));
    },
    toggleDay: (args) => editRowDays(id(args), (days) => toggleDayPresence(days, args.date as string)),
    adjustDayWeight: (args) =>
      editRowDays(id(args), (days) => adjustWeight(days, args.date as string, num(args, 'delta'))),
    equalizeDays: (args) => editRowDays(id(args), equalWeights),
    applyIdle: (args) => resolveTime('idle', true, amount(args)),
    dismissIdle: () => resolveTime('idle', false),
    commitIdleDays: (args) => owner.storeDayEdits('idle', args.days as DayMap),
    applyAway: (args) => resolveTime('away', true, amount(args)),
    dismissAway: () => resolveTime('away', false),
    commitAwayDays: (args) => owner.storeDayEdits('away', args.days as DayMap),
    applyPause: (args) => {
      if (deps.view().requests.some((r) => r.status === 'active')) resolveTime('pause', true, amount(args));
    },
    dismissPause: () => resolveTime('pause', false),
    commitPauseDays: (args) => owner.storeDayEdits('pause', args.days as DayMap),
    // Another window's answer, sent at a time this window does not know.
    applyTimer: (args) => void owner.applySnapshot(args.timer as TimerSnapshot, null),
    soloRow: (args) => {
      const target = id(args);
      const rows = deps.view().requests;
      for (const row of rows) {
        if (row.id !== target && row.status === 'active') enqueue({ command: 'pause_item', itemId: Number(row.id) });
      }
      if (!rows.some((r) => r.id === target && r.status === 'active')) {
        enqueue({ command: 'resume_item', itemId: Number(target) });
      }
    },
    removeByTno: (args) => {
      const wanted = (args.tno as string).toUpperCase();
      const row = deps.view().requests.find((r) => r.tno.toUpperCase() === wanted);
      if (row) enqueue({ command: 'remove', itemId: Number(row.id) });
    },
    clearError: () => owner.setError(null),
    showError: (args) => owner.setError(args.message as string),
  };
}

/**
 * Runs a named action in the owner after checking its arguments. Unknown
 * names and bad arguments are logged and change nothing.
 */
export function createActionRunner(deps: ActionTableDeps): (name: unknown, args: unknown) => void {
  const handlers = createActionHandlers(deps);
  return (name, args) => {
    const checked = checkAction(name, args);
    if (!checked.ok) {
      deps.warn('Akce odmítnuta:', checked.reason);
      return;
    }
    deps.owner.checkUser();
    try {
      handlers[name as string](checked.args);
    } catch (err) {
      deps.warn(`Akce ${String(name)} selhala:`, err);
    }
  };
}
