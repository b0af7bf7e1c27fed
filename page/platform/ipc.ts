// Commands and events between this page, the native side and the other windows.
import { hostIpc } from './bridge';

/** True when the page runs inside the desktop program (the host's bridge is present). */
export const insideFramework: boolean = Boolean(hostIpc());

/** Invokes a native command; rejects with the native side's text (a string). */
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const ipc = hostIpc();
  if (!ipc) return Promise.reject('not running inside the desktop program');
  return ipc.invoke(cmd, args) as Promise<T>;
}

/** A listener gets the payload and, for events from the host, its JSON text as sent. */
type Handler = (payload: unknown, raw?: string) => void;
const handlers = new Map<string, Set<Handler>>();

function deliver(event: string, payload: unknown, raw?: string): void {
  const set = handlers.get(event);
  if (!set) return;
  for (const handler of [...set]) {
    try {
      handler(payload, raw);
    } catch (err) {
      console.error(`listener of ${event} failed`, err);
    }
  }
}

{
  const ipc = hostIpc();
  if (ipc) ipc.onEvent = deliver;
}

/** Sets what this page does before the native side maps its hidden window. */
export function setBeforeShow(step: () => Promise<void>): void {
  const ipc = hostIpc();
  if (ipc) ipc.beforeShow = step;
}

/**
 * Subscribes to a named event (native or page). Resolves to the unsubscribe function.
 * The native side learns which events this window listens to, and sends it only those.
 */
export async function listen<T = unknown>(
  event: string,
  handler: (payload: T, raw?: string) => void,
): Promise<() => void> {
  let set = handlers.get(event);
  const first = !set;
  if (!set) {
    set = new Set();
    handlers.set(event, set);
  }
  const h = handler as Handler;
  set.add(h);
  if (first && insideFramework) await invoke('plugin:event|listen', { event }).catch(() => undefined);
  return () => {
    const s = handlers.get(event);
    if (!s || !s.delete(h) || s.size > 0) return;
    handlers.delete(event);
    if (insideFramework) void invoke('plugin:event|unlisten', { event }).catch(() => undefined);
  };
}

/** Sends an event to every window (this one included). Outside the program: to this page only. */
export async function emit(event: string, payload: unknown = null): Promise<void> {
  if (!insideFramework) {
    deliver(event, payload);
    return;
  }
  await invoke('plugin:event|emit', { event, payload });
}

/**
 * Like `emit`, for a payload that is already JSON text: it travels as text and
 * the host hands the same text to every listening window. Resolves to the
 * number of windows reached (this page counts as one outside the program).
 */
export async function emitJson(event: string, payloadJson: string): Promise<number> {
  if (!insideFramework) {
    const reached = handlers.has(event) ? 1 : 0;
    deliver(event, JSON.parse(payloadJson), payloadJson);
    return reached;
  }
  const reached = await invoke<unknown>('plugin:event|emit', { event, payloadJson });
  return typeof reached === 'number' ? reached : 1;
}

/**
 * Commands and events as one value, for core code that takes the host as a
 * dependency (tests pass a recording fake instead).
 */
export interface PageHost {
  readonly insideFramework: boolean;
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown, raw?: string) => void): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
}

export const pageHost: PageHost = { insideFramework, invoke, listen, emit };

/** Sends an event to one window. */
export async function emitTo(label: string, event: string, payload: unknown = null): Promise<void> {
  if (!insideFramework) return;
  await invoke('plugin:event|emit_to', { target: label, event, payload });
}

