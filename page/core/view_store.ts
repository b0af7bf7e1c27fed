// One window's view state with its subscribers. In the owner every change is
// followed by one `vx:state` broadcast per microtask; in a mirror each
// broadcast replaces the state. Both sides skip work that changes nothing:
// the owner neither notifies its views of a state equal to the one they have
// nor re-sends a payload identical to the last one it sent, and a mirror
// neither notifies for an identical payload nor while its document is hidden
// (it catches up when the window is shown again).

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
  /** Mirror: a broadcast arrived; `raw` is its JSON text when the transport has it. */
  receive(payload: unknown, raw?: string): void;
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
}

// An unchanged history is the very same string, which compares at once.
const sameState = (a: SerializedState, b: SerializedState): boolean => a.rest === b.rest && a.history === b.history;

/** The whole state's JSON text, as a mirror parses it. */
function wholeText({ rest, history }: SerializedState): string {
  return rest === '{}' ? `{"history":${history}}` : `${rest.slice(0, -1)},"history":${history}}`;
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
  // The last state serialized and its parts: a change is serialized once, for
  // the comparison in `set` and the broadcast both.
  let serializedRef: ViewState | null = null;
  let serialized: SerializedState = { rest: '', history: historyText };
  const serialize = (s: ViewState): SerializedState => {
    if (s === serializedRef) return serialized;
    if (s.history !== historyRef) {
      historyRef = s.history;
      historyText = JSON.stringify(s.history);
    }
    const { history: _history, ...rest } = s;
    serializedRef = s;
    serialized = { rest: JSON.stringify(rest), history: historyText };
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
    lastSent = parts;
    const sent = deps.emitJson ? deps.emitJson(stateEvent, wholeText(parts)) : deps.emit(stateEvent, state);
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
      if (role !== 'mirror' || !isObject(payload)) return;
      const text = raw ?? JSON.stringify(payload);
      if (text === lastReceivedText) return;
      lastReceivedText = text;
      state = payload as unknown as ViewState;
      notified = null;
      if (deps.hidden()) {
        missedWhileHidden = true;
        return;
      }
      missedWhileHidden = false;
      notify();
    },
    visibilityChanged() {
      if (!missedWhileHidden || deps.hidden()) return;
      missedWhileHidden = false;
      notify();
    },
  };
}
