// The owner window's timer state: the server's snapshot with the user's
// unconfirmed edits on top, the history, the connection, the error text and
// the day corrections. It rebuilds the view state from them every second and
// after every change, and runs timer commands through the serial queue.

import { extrapolateTimer, patchItem, timerView, clockOffset } from './timer_model';
import { parseTimerSnapshot } from './timer_parse';
import type { HistoryEntry, ItemPatch, ReceivedTimer, TimerSnapshot } from './timer_types';
import { applyDayEdits, type DayEdit, type DayEditKind } from './day_edits';
import { createCommandQueue, type CommandQueue } from './command_queue';
import { commandErrorText } from './command_errors';
import { createHistoryLoader, type HistoryLoader } from './history';
import { emptyTimerView, type ConnectionState, type ViewState } from './view_state';

/** A timer command body as the server takes it (the API client adds `timeZone`). */
export type TimerCommand = { command: string } & Record<string, unknown>;

export interface TimerApi {
  timer(): Promise<unknown>;
  command(command: TimerCommand): Promise<unknown>;
  workLogs(from: string, to: string): Promise<unknown>;
}

export interface OwnerDeps {
  api: TimerApi;
  view: { get(): ViewState; set(state: ViewState): void };
  now: () => number;
  today: (now: number) => string;
  /** Id of the signed-in user, or null when nobody is known. */
  currentUserId: () => unknown;
  warn: (...args: unknown[]) => void;
}

export interface Owner {
  recompute(): void;
  setConnection(state: ConnectionState): void;
  connection(): ConnectionState;
  /** A server snapshot of the timer is held (none at start, after a sign-out or a change of user). */
  timerKnown(): boolean;
  /**
   * Takes a checked server snapshot. A live event (no `sentAt`) always applies:
   * the server's clock may have stepped back. An answer is dropped (false) only
   * when it is older than the current snapshot and that snapshot arrived after
   * the request was sent (`sentAt` from `snapshotMark`; null when unknown).
   */
  applySnapshot(snapshot: TimerSnapshot, sentAt?: number | null): boolean;
  /** Marks the moment a request for the timer is sent, for `applySnapshot`. */
  snapshotMark(): number;
  refetchTimer(): Promise<void>;
  enqueueCommand(command: TimerCommand): Promise<void>;
  optimisticCommand(key: string, command: TimerCommand, patches: ReadonlyArray<[number, ItemPatch]>): void;
  flushPendingCommands(): void;
  /** Sends held-back edits now and waits (at most `timeoutMs`) until every command has settled. */
  flushPendingEdits(timeoutMs: number): Promise<boolean>;
  /**
   * Readies the timer for a time submission of these items: sends every
   * held-back edit and waits for it (at most `timeoutMs`), then throws away
   * what is still held back for the items and ignores their edits until
   * `endSubmission`, so no late edit can put back time that is being logged.
   */
  beginSubmission(itemIds: readonly number[], timeoutMs: number): Promise<boolean>;
  endSubmission(itemIds: readonly number[]): void;
  storeDayEdits(kind: DayEditKind, days: Record<string, number>): void;
  dayEdit(kind: DayEditKind): DayEdit | undefined;
  dropDayEdit(kind: DayEditKind): void;
  setSnooze(until: number | null): void;
  error(): string | null;
  setError(text: string | null): void;
  loadHistory(): Promise<void>;
  scheduleHistoryReload(): void;
  /** Drops the edits and the snooze when the signed-in user is not the one they were made for. */
  checkUser(): void;
  hasSnapshot(): boolean;
}

function userKey(id: unknown): string | null {
  if (id === null || id === undefined) return null;
  return typeof id === 'object' ? JSON.stringify(id) : String(id);
}

/** How long the edits of submitted items stay ignored when the end of the submission is never heard. */
export const submissionHoldMs = 180_000;

/** The item id of a held-back edit's key ("held:12" gives 12). */
function itemOfKey(key: string): number {
  return Number(key.slice(key.indexOf(':') + 1));
}

function isStoppedTimer(timer: TimerSnapshot): boolean {
  return timer.paused || !timer.items.some((i) => i.status === 'active');
}

export function createOwner(deps: OwnerDeps): Owner {
  let received: ReceivedTimer | null = null;
  // The server time of the newest snapshot taken; extrapolation moves the
  // snapshot's own field, so this is kept apart.
  let newestServerTime: number | null = null;
  // Counts the snapshots taken, so an answer knows whether one arrived while it was on its way.
  let appliedCount = 0;
  let history: HistoryEntry[] = [];
  let snoozeUntil: number | null = null;
  let connection: ConnectionState = 'connecting';
  let error: string | null = null;
  const dayEdits: Partial<Record<DayEditKind, DayEdit>> = {};
  const pendingPatches = new Map<number, ItemPatch>();
  // Items being submitted, with the local time until which their edits are ignored.
  const submitting = new Map<number, number>();
  const isSubmitting = (itemId: unknown): boolean =>
    typeof itemId === 'number' && (submitting.get(itemId) ?? -Infinity) > deps.now();
  // Advanced on sign-out and on a change of user: answers to requests made
  // before are no longer about the timer the view shows.
  let epoch = 0;
  let userId: string | null = null;

  const recompute = (): void => {
    const now = deps.now();
    const base = received ? timerView(received, now, deps.today(now)) : emptyTimerView();
    let pauseLive = base.pauseLive;
    const pauseEdit = dayEdits.pause;
    if (received && pauseEdit?.liveFrom !== undefined && received.timer.notMeasuringSinceEpochMs !== null) {
      const start = received.timer.notMeasuringSinceEpochMs - clockOffset(received);
      pauseLive = Math.max(0, Math.floor((now - Math.max(start, pauseEdit.liveFrom)) / 1_000));
    }
    deps.view.set({
      ...base,
      idleDays: applyDayEdits(base.idleDays, dayEdits.idle),
      awayDays: applyDayEdits(base.awayDays, dayEdits.away),
      pauseDays: applyDayEdits(base.pauseDays, dayEdits.pause),
      pauseLive,
      history,
      unresolved: {
        idle: Object.keys(base.idleDays).length > 0,
        away: Object.keys(base.awayDays).length > 0,
        pause: Object.keys(base.pauseDays).length > 0 || (received?.timer.notMeasuringSinceEpochMs ?? null) !== null,
      },
      snoozeUntil,
      connection,
      error,
    });
  };

  const checkUser = (): void => {
    const current = userKey(deps.currentUserId());
    if (current === null) return;
    if (userId !== null && current !== userId) {
      for (const kind of Object.keys(dayEdits) as DayEditKind[]) delete dayEdits[kind];
      snoozeUntil = null;
      pendingPatches.clear();
      queue.dropHeld();
      received = null;
      newestServerTime = null;
      history = [];
      epoch += 1;
    }
    userId = current;
  };

  const applySnapshot = (snapshot: TimerSnapshot, sentAt?: number | null): boolean => {
    checkUser();
    const overtaken = sentAt === null || (sentAt !== undefined && sentAt !== appliedCount);
    if (overtaken && newestServerTime !== null && snapshot.computedAtEpochMs < newestServerTime) return false;
    newestServerTime = snapshot.computedAtEpochMs;
    appliedCount += 1;
    let next: ReceivedTimer = { timer: snapshot, receivedAt: deps.now() };
    for (const [itemId, fields] of pendingPatches) next = patchItem(next, itemId, fields);
    received = next;
    if (!snapshot.idle?.length) delete dayEdits.idle;
    if (!snapshot.away?.length) delete dayEdits.away;
    if (!snapshot.pause?.length && snapshot.notMeasuringSinceEpochMs === null) delete dayEdits.pause;
    if (snoozeUntil !== null && !isStoppedTimer(snapshot)) snoozeUntil = null;
    recompute();
    return true;
  };

  const refetchTimer = async (): Promise<void> => {
    const at = epoch;
    const sentAt = appliedCount;
    try {
      const answer = await deps.api.timer();
      if (at !== epoch) return;
      applySnapshot(parseTimerSnapshot(answer), sentAt);
    } catch (err) {
      deps.warn('Načtení stopek z brixu selhalo:', err);
    }
  };

  const runCommand = async (command: TimerCommand): Promise<void> => {
    const at = epoch;
    const sentAt = appliedCount;
    let answer: unknown;
    try {
      answer = await deps.api.command(command);
    } catch (err) {
      if (at !== epoch) return;
      deps.warn(`Příkaz stopek ${command.command} selhal:`, err);
      error = commandErrorText(err);
      pendingPatches.clear();
      queue.dropHeld();
      await refetchTimer();
      return;
    }
    if (at !== epoch) return;
    error = null;
    let snapshot: TimerSnapshot;
    try {
      snapshot = parseTimerSnapshot(answer);
    } catch (err) {
      // The server took the command; only its answer is unusable, so ask for the timer.
      deps.warn(`Odpověď na příkaz stopek ${command.command} nešla přečíst:`, err);
      await refetchTimer();
      return;
    }
    applySnapshot(snapshot, sentAt);
  };

  const queue: CommandQueue<TimerCommand> = createCommandQueue<TimerCommand>({
    run: runCommand,
    settled: () => {
      if (queue.idle()) pendingPatches.clear();
      recompute();
    },
  });

  const history_: HistoryLoader = createHistoryLoader({
    fetchWorkLogs: (from, to) => deps.api.workLogs(from, to),
    today: () => deps.today(deps.now()),
    epoch: () => epoch,
    apply: (entries) => {
      history = entries;
      recompute();
    },
    warn: deps.warn,
  });

  return {
    recompute,
    applySnapshot,
    snapshotMark: () => appliedCount,
    refetchTimer,
    checkUser,
    connection: () => connection,
    timerKnown: () => received !== null,
    setConnection(state) {
      if (state === connection) return;
      const wasOnline = connection === 'online';
      connection = state;
      if (state === 'signedOut') {
        received = null;
        newestServerTime = null;
        history = [];
        epoch += 1;
      }
      recompute();
      if (state === 'online' && !wasOnline) void history_.load();
    },
    enqueueCommand: (command) => queue.enqueue(command),
    optimisticCommand(key, command, patches) {
      if (!received || isSubmitting(command.itemId)) return;
      let next = extrapolateTimer(received, deps.now());
      for (const [itemId, fields] of patches) {
        if (isSubmitting(itemId)) continue;
        next = patchItem(next, itemId, fields);
        pendingPatches.set(itemId, { ...pendingPatches.get(itemId), ...fields });
      }
      received = next;
      queue.hold(key, command);
      recompute();
    },
    flushPendingCommands: () => queue.flush(),
    flushPendingEdits: (timeoutMs) => queue.drain(timeoutMs),
    async beginSubmission(itemIds, timeoutMs) {
      const settled = await queue.drain(timeoutMs);
      const until = deps.now() + submissionHoldMs;
      for (const id of itemIds) {
        submitting.set(id, until);
        pendingPatches.delete(id);
      }
      queue.dropHeldWhere((key) => isSubmitting(itemOfKey(key)));
      return settled;
    },
    endSubmission(itemIds) {
      for (const id of itemIds) submitting.delete(id);
    },
    storeDayEdits(kind, days) {
      const view = deps.view.get();
      const shown = kind === 'idle' ? view.idleDays : kind === 'away' ? view.awayDays : view.pauseDays;
      const known = new Set([...Object.keys(shown), ...Object.keys(days)]);
      const edit: DayEdit = { days: { ...days }, known };
      if (kind === 'pause') edit.liveFrom = deps.now();
      dayEdits[kind] = edit;
      recompute();
    },
    dayEdit: (kind) => dayEdits[kind],
    dropDayEdit(kind) {
      delete dayEdits[kind];
    },
    setSnooze(until) {
      snoozeUntil = until;
      recompute();
    },
    error: () => error,
    setError(text) {
      error = text;
      recompute();
    },
    loadHistory: () => history_.load(),
    scheduleHistoryReload: () => history_.scheduleReload(),
    hasSnapshot: () => received !== null,
  };
}
