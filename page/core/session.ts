// Starts this window's share of the timer state. The owner (the strip window,
// or any page outside the desktop program) holds the live connection, the
// presence reporting, the history and the action queue and broadcasts its view
// state; every other window mirrors those broadcasts and forwards its actions.
// The owner's part is a module of its own (owner_session.ts), loaded by the
// owner only.

import { emit, insideFramework, listen } from '../platform';
import { auth } from './auth';
import { waitForEvent } from './event_wait';
import { editsFlushedEvent, flushEditsEvent, flushWaitMs, recomputeIntervalMs, submitEndEvent } from './session_protocol';
import { askOwnerForState, emitEvent, viewStore } from './store';
import { connectEvent, signOutEvent, stateEvent } from './view_state';
import { fieldOf } from './values';
import type { WindowRole } from './window_role';

export type { WindowRole } from './window_role';

/** The owner's module, once this window has started as the owner. */
let ownerSession: typeof import('./owner_session') | null = null;
let ownerStart: Promise<void> | null = null;

function startOwner(): Promise<void> {
  viewStore.setRole('owner');
  ownerStart ??= import('./owner_session').then((loaded) => {
    ownerSession = loaded;
    return loaded.startOwnerSession();
  });
  return ownerStart;
}

async function startMirror(): Promise<void> {
  viewStore.setRole('mirror');
  if (!insideFramework) return;
  const hidden = (): boolean => typeof document !== 'undefined' && document.hidden;
  let unlisten: (() => void) | null = null;
  let subscribing = false;
  let heard = false;
  let retry: ReturnType<typeof setInterval> | null = null;

  // The state is followed only while the window is shown and one of its views
  // reads it (the hotspot, for one, never does): otherwise the page stops
  // listening, so the native side stops delivering the once-a-second state
  // there, and it asks for a fresh one as soon as it follows again.
  const wanted = (): boolean => !hidden() && viewStore.hasReaders();
  const follow = async (): Promise<void> => {
    if (unlisten || subscribing) return;
    subscribing = true;
    heard = false;
    const stop = await listen<unknown>(stateEvent, (payload, raw) => {
      heard = true;
      viewStore.receive(payload, raw);
    });
    subscribing = false;
    if (!wanted()) {
      stop();
      return;
    }
    unlisten = stop;
    askOwnerForState();
    // The owner skips unchanged broadcasts, so a request it missed while
    // starting is repeated until the first state arrives.
    if (retry === null) {
      retry = setInterval(() => {
        if (heard || !unlisten) {
          if (retry !== null) clearInterval(retry);
          retry = null;
        } else {
          askOwnerForState();
        }
      }, recomputeIntervalMs);
    }
  };
  const unfollow = (): void => {
    unlisten?.();
    unlisten = null;
  };

  const update = (): void => {
    if (wanted()) void follow();
    else unfollow();
  };
  viewStore.onReadersChanged(update);
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', () => {
      update();
      viewStore.visibilityChanged();
    });
  }
  if (wanted()) await follow();
}

/** How long `refreshViewState` waits for the owner at most. */
const refreshWaitMs = 500;
/** Before a show the wait is shorter: a stale state is better than a late window. */
const beforeShowWaitMs = 400;

/**
 * Brings this window's state up to date now, also while the window is hidden
 * (hidden windows do not follow the once-a-second state): a view that is about
 * to be shown and measures its content calls it first. Resolves when a fresh
 * state has arrived, or after a short wait; the owner's state is always current.
 */
export async function refreshViewState(timeoutMs: number = refreshWaitMs): Promise<void> {
  if (viewStore.role() === 'owner' || !insideFramework) return;
  await waitForEvent<void>({
    event: stateEvent,
    timeoutMs,
    timedOut: undefined,
    handle(payload, raw, finish) {
      // A broadcast without the history this window needs is not the answer: the whole state follows.
      if (!viewStore.receive(payload, raw)) return;
      // A hidden window's views do not re-render on their own; this one asked.
      viewStore.notify();
      finish();
    },
    afterListening: askOwnerForState,
  });
}

/**
 * Brings this window's view state up to date now and notifies its views, also
 * while the window is hidden: the owner recomputes, a mirror asks the owner.
 */
export async function bringViewStateCurrent(): Promise<void> {
  if (viewStore.role() === 'owner') {
    ownerSession?.currentOwner()?.recompute();
    return;
  }
  await refreshViewState(beforeShowWaitMs);
}

/** In the owner: the server's state of the timer has arrived (see `Owner.timerKnown`). */
export function ownerKnowsTimer(): boolean {
  return ownerSession?.currentOwner()?.timerKnown() ?? false;
}

/** Starts the window as owner or mirror; the page's bootstrap calls it once. */
export function startSession(role: WindowRole): Promise<void> {
  return role === 'owner' ? startOwner() : startMirror();
}

/** Opens the live connection again now (after a sign-in, or from the offline banner). */
export function requestReconnect(): void {
  if (viewStore.role() === 'owner') ownerSession?.currentLiveClient()?.reconnect();
  else void emitEvent(connectEvent, {}).catch(() => undefined);
}

/** Signs this window out, then ends the owner's live connection. */
export async function signOut(): Promise<void> {
  await auth.logout();
  if (viewStore.role() === 'owner') ownerSession?.currentLiveClient()?.stop();
  else await emitEvent(signOutEvent, {});
}

/**
 * Sends edits still held back for their quiet period and waits for them to
 * settle, at most `timeoutMs`. The quit path calls it before `quit_app`, so a
 * drag finished just before quitting is not lost. True when everything settled.
 */
export async function flushPendingEdits(timeoutMs: number = flushWaitMs): Promise<boolean> {
  if (viewStore.role() === 'owner') return ownerSession?.currentOwner()?.flushPendingEdits(timeoutMs) ?? true;
  return askOwnerToFlush({}, timeoutMs);
}

/**
 * Before worked time of these items leaves: the owner sends its held-back
 * edits and waits for them, then drops and ignores edits of the items until
 * `endSubmission`. Waits at most `timeoutMs`; true when everything settled.
 */
export async function beginSubmission(itemIds: number[], timeoutMs: number = flushWaitMs): Promise<boolean> {
  if (viewStore.role() === 'owner') return ownerSession?.currentOwner()?.beginSubmission(itemIds, timeoutMs) ?? true;
  return askOwnerToFlush({ submitting: itemIds }, timeoutMs);
}

/** The submission of these items has ended (sent or failed). */
export function endSubmission(itemIds: number[]): void {
  if (viewStore.role() === 'owner') ownerSession?.currentOwner()?.endSubmission(itemIds);
  else void emitEvent(submitEndEvent, { itemIds }).catch(() => undefined);
}

async function askOwnerToFlush(fields: Record<string, unknown>, timeoutMs: number): Promise<boolean> {
  if (!insideFramework) return true;
  const token = `${Date.now()}-${Math.random()}`;
  return waitForEvent<boolean>({
    event: editsFlushedEvent,
    timeoutMs,
    timedOut: false,
    handle(payload, _raw, finish) {
      if (fieldOf(payload, 'token') === token) finish(true);
    },
    afterListening: () => emit(flushEditsEvent, { ...fields, token }),
  });
}
