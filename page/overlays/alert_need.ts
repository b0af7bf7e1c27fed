// Whether the stopped-timer alert is due, told by the owner to the alert
// window. The alert window is hidden most of the day; following the whole
// state there would wake it (and make the owner send the state) every second.
// Instead the owner sends one boolean whenever it changes, and on request.
import { alertNeeded } from '../core/selectors';
import type { ViewState } from '../core/view_state';

export const alertNeedEvent = 'vx:alert-needed';
export const alertNeedRequestEvent = 'vx:alert-needed-request';

/**
 * The alert is due (signed in, the timer stopped, no snooze running). Until
 * the server's first word on the timer (while the first connection is made,
 * and between the connection and its first snapshot) the timer's state is not
 * known, and its empty stand-in would read as stopped: a start of the program
 * or a sign-in never flashes the frame.
 */
export function frameNeeded(state: ViewState, now: number = Date.now(), timerKnown = true): boolean {
  return timerKnown && state.connection !== 'connecting' && alertNeeded(state, now);
}

export interface AlertNeedDeps {
  get: () => ViewState;
  /** The owner holds the server's state of the timer (a snapshot since the start or the last sign-in). */
  timerKnown: () => boolean;
  subscribe: (callback: () => void) => () => void;
  emit: (event: string, payload: unknown) => Promise<void>;
  listen: (event: string, handler: () => void) => Promise<() => void>;
  /** The owner's once-a-second beat: the need is looked at again without a state change (a snooze running out). */
  beat: (callback: () => void) => () => void;
  now: () => number;
}

/**
 * Owner: sends the alert's need on every change and when asked. The alert
 * starts out not needed, and its page is loaded only when the need is first
 * sent, so a need that stays false from the start is never sent. Returns the
 * stop function.
 */
export function startAlertNeedSignal(deps: AlertNeedDeps): () => void {
  let sent: boolean | null = false;
  const send = (force: boolean) => {
    const needed = frameNeeded(deps.get(), deps.now(), deps.timerKnown());
    if (!force && needed === sent) return;
    sent = needed;
    void deps.emit(alertNeedEvent, needed).catch(() => {
      // sent again at the next check
      sent = null;
    });
  };
  let stopped = false;
  let unlisten: (() => void) | null = null;
  deps.listen(alertNeedRequestEvent, () => send(true)).then(
    (off) => (stopped ? off() : (unlisten = off)),
    () => undefined,
  );
  const unsubscribe = deps.subscribe(() => send(false));
  const offBeat = deps.beat(() => send(false));
  send(false);
  return () => {
    stopped = true;
    unsubscribe();
    offBeat();
    unlisten?.();
  };
}
