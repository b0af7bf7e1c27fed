// One window's view state with its subscribers. In the owner every change is
// followed by one `vx:state` broadcast per microtask; in a mirror each
// broadcast replaces the state. Both sides skip work that changes nothing:
// the owner neither notifies its views of a state equal to the one they have
// nor re-sends a payload identical to the last one it sent, and a mirror
// neither notifies for an identical payload nor while its document is hidden
// (it catches up when the window is shown again).
//
// The history is most of the state's text (a hundred kilobytes with hundreds
// of entries) and changes rarely, so a broadcast carries it only when it
// changed, when a window asked (a mirror that starts following) or when the
// last broadcast failed; every broadcast names the history's version. A
// mirror keeps the history it has when the versions agree, and otherwise
// takes nothing from the broadcast and asks for the whole state.

import type { WindowRole } from './window_role';
import { initialViewState, stateEvent, type ViewState } from './view_state';
import { isObject } from './values';

export interface ViewStoreDeps {
  insideFramework: boolean;
  emit: (event: string, payload: unknown) => Promise<void>;
  /**
   * Sends a payload that is already JSON text (the state is serialized once a
   * second anyway); resolves to the number of windows reached.
   */
  emitJson?: (event: string, payloadJson: string) => Promise<number | void>;
  /** True while this window's document is hidden. */
  hidden: () => boolean;
  /** Mirror: asks the owner for the whole state (a broadcast named a history it does not have). */
  requestWhole?: () => void;
  queueMicrotask?: (task: () => void) => void;
}

export interface ViewStore {
  get(): ViewState;
  subscribe(callback: () => void): () => void;
  notify(): void;
  /** Replaces the state and notifies, unless it equals the current one; in the owner schedules a broadcast. */
  set(state: ViewState): void;
  /** Replaces the state without notifying or broadcasting. */
  reset(state: ViewState): void;
  role(): WindowRole;
  setRole(role: WindowRole): void;
  /** Owner only: one broadcast of the then-current state; `force` sends even an unchanged payload. */
  scheduleBroadcast(force?: boolean): void;
  /**
   * Mirror: a broadcast arrived; `raw` is its JSON text when the transport has
   * it. False when the broadcast was not taken (not a state, or it lacks the
   * history and this window's is not the one it names).
   */
  receive(payload: unknown, raw?: string): boolean;
  /** Whether any view of this window reads the state. */
  hasReaders(): boolean;
  /** Called when the first reader subscribes or the last one leaves. */
  onReadersChanged(callback: () => void): void;
  /** Mirror: the document became visible again. */
  visibilityChanged(): void;
}

/** A view state as JSON text in two parts: the history and everything else. */
interface SerializedState {
  rest: string;
  history: string;
  /** Counts the histories the owner has serialized; names `history`. */
  historyVersion: number;
}

// An unchanged history is the very same string, which compares at once.
const sameState = (a: SerializedState, b: SerializedState): boolean => a.rest === b.rest && a.history === b.history;

/** The broadcast's JSON text: the state with its history's version, and the history itself when `withHistory`. */
function broadcastText({ rest, history, historyVersion }: SerializedState, withHistory: boolean): string {
  const added = `"historyVersion":${historyVersion}${withHistory ? `,"history":${history}` : ''}`;
  return rest === '{}' ? `{${added}}` : `${rest.slice(0, -1)},${added}}`;
}

export function createViewStore(deps: ViewStoreDeps): ViewStore {
  const microtask = deps.queueMicrotask ?? ((task: () => void) => queueMicrotask(task));
  let state: ViewState = initialViewState();
  let role: WindowRole = 'owner';
  const subscribers = new Set<() => void>();
  let readersChanged: (() => void) | null = null;

  let broadcastQueued = false;
  let forceNext = false;
  let lastSent: SerializedState | null = null;

  let lastReceivedText: string | null = null;
  let receivedHistoryVersion: unknown = null;
  let missedWhileHidden = false;

  const notify = (): void => {
    for (const callback of [...subscribers]) {
      try {
        callback();
      } catch (err) {
        console.error('view state subscriber failed', err);
      }
    }
  };

  // The history (hundreds of entries, a hundred kilobytes of text) changes
  // rarely while the rest changes every second: its text is kept until the
  // owner puts a new history in the state, and a state is compared as its two
  // parts, so the unchanged history is never copied or compared again. The
  // whole text is put together only for a broadcast a window follows.
  let historyRef: unknown = null;
  let historyText = '[]';
  let historyVersion = 0;
  // The last state serialized and its parts: a change is serialized once, for
  // the comparison in `set` and the broadcast both.
  let serializedRef: ViewState | null = null;
  let serialized: SerializedState = { rest: '', history: historyText, historyVersion };
  const serialize = (s: ViewState): SerializedState => {
    if (s === serializedRef) return serialized;
    if (s.history !== historyRef) {
      historyRef = s.history;
      // A reload that brought the same entries is no new history for the mirrors.
      const text = JSON.stringify(s.history);
      if (text !== historyText) {
        historyText = text;
        historyVersion += 1;
      }
    }
    const { history: _history, ...rest } = s;
    serializedRef = s;
    serialized = { rest: JSON.stringify(rest), history: historyText, historyVersion };
    return serialized;
  };
  // The parts of the state the subscribers were last given by `set`; null
  // when the state was replaced otherwise since.
  let notified: SerializedState | null = null;

  // No window followed the last broadcast: the next ones wait for a request,
  // which every mirror sends when it starts following.
  let nobodyFollows = false;

  const broadcastNow = (): void => {
    broadcastQueued = false;
    const force = forceNext;
    forceNext = false;
    if (nobodyFollows && !force) return;
    const parts = serialize(state);
    if (!force && lastSent !== null && sameState(parts, lastSent)) return;
    const withHistory = force || lastSent === null || lastSent.history !== parts.history;
    lastSent = parts;
    const sent = deps.emitJson
      ? deps.emitJson(stateEvent, broadcastText(parts, withHistory))
      : deps.emit(stateEvent, state);
    sent.then((reached) => {
      nobodyFollows = reached === 0;
    }).catch(() => {
      // Sent again by the next change or the next second's recompute.
      if (lastSent === parts) lastSent = null;
    });
  };

  const scheduleBroadcast = (force = false): void => {
    if (!deps.insideFramework || role !== 'owner') return;
    if (force) forceNext = true;
    if (broadcastQueued) return;
    broadcastQueued = true;
    microtask(broadcastNow);
  };

  return {
    get: () => state,
    subscribe(callback) {
      subscribers.add(callback);
      if (subscribers.size === 1) readersChanged?.();
      return () => {
        if (subscribers.delete(callback) && subscribers.size === 0) readersChanged?.();
      };
    },
    hasReaders: () => subscribers.size > 0,
    onReadersChanged(callback) {
      readersChanged = callback;
    },
    notify,
    set(next) {
      const parts = serialize(next);
      // An equal state keeps the current object, so the views have nothing to re-render.
      if (notified === null || !sameState(parts, notified)) {
        state = next;
        notified = parts;
        notify();
      }
      // Still scheduled: a broadcast that failed is sent again with the next one.
      if (role === 'owner') scheduleBroadcast();
    },
    reset(next) {
      state = next;
      notified = null;
    },
    role: () => role,
    setRole(next) {
      role = next;
    },
    scheduleBroadcast,
    receive(payload, raw) {
      if (role !== 'mirror' || !isObject(payload)) return false;
      const text = raw ?? JSON.stringify(payload);
      if (text === lastReceivedText) return true;
      const { historyVersion: version, ...fields } = payload;
      let next: ViewState;
      if ('history' in fields) {
        next = fields as unknown as ViewState;
        receivedHistoryVersion = version ?? null;
      } else if (version !== undefined && version === receivedHistoryVersion) {
        next = { ...(fields as unknown as ViewState), history: state.history };
      } else {
        deps.requestWhole?.();
        return false;
      }
      lastReceivedText = text;
      state = next;
      notified = null;
      if (deps.hidden()) {
        missedWhileHidden = true;
        return true;
      }
      missedWhileHidden = false;
      notify();
      return true;
    },
    visibilityChanged() {
      if (!missedWhileHidden || deps.hidden()) return;
      missedWhileHidden = false;
      notify();
    },
  };
}
