// Waits for a page event with a time limit. The listener is removed however
// the wait ends, also when the time runs out before listening has begun.

import { listen } from '../platform';

export interface EventWait<T> {
  event: string;
  timeoutMs: number;
  /** The result when the time runs out or listening fails. */
  timedOut: T;
  /** Takes each payload; calls `finish` to end the wait with a result. */
  handle(payload: unknown, raw: string | undefined, finish: (result: T) => void): void;
  /** Runs once the listener is in place (the request the event answers); a failure ends the wait. */
  afterListening?(): Promise<unknown> | void;
}

export async function waitForEvent<T>(wait: EventWait<T>): Promise<T> {
  let unlisten: (() => void) | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let settled = false;
  try {
    return await new Promise<T>((resolve) => {
      timer = setTimeout(() => resolve(wait.timedOut), wait.timeoutMs);
      void listen<unknown>(wait.event, (payload, raw) => wait.handle(payload, raw, resolve))
        .then((off) => {
          unlisten = off;
          if (settled) {
            off();
            return undefined;
          }
          return wait.afterListening?.();
        })
        .catch(() => resolve(wait.timedOut));
    });
  } finally {
    settled = true;
    clearTimeout(timer);
    unlisten?.();
  }
}
