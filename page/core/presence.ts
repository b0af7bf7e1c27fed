// Turns the presence thread's two numbers into active, idle or away and
// reports each change to brix while brix has attached this device. Reports
// leave one at a time: while one is on its way, later changes wait, and when
// it settles the state of that moment is sent if it differs, so the server
// always ends with the latest state.

import { problemCodes, errorCode } from './command_errors';

export type PresenceState = 'active' | 'idle' | 'away';

export interface PresenceFields {
  idleForSeconds: number | null;
  awayForSeconds: number | null;
}

export const presenceRetryPauseMs = 10_000;

export interface PresenceDeps {
  send: (deviceId: string, presence: PresenceFields) => Promise<unknown>;
  idleThresholdSeconds: () => number;
  now: () => number;
  warn: (...args: unknown[]) => void;
}

export interface PresenceReporter {
  setDeviceId(id: string): void;
  getDeviceId(): string;
  idleSeconds(seconds: number): void;
  awaySeconds(seconds: number): void;
  deviceAttached(attached: boolean): void;
  presenceState(): PresenceState;
  reportPresence(): void;
}

const roundHalfUp = (x: number): number => Math.floor(x + 0.5);

/** Seconds from the native side; anything that is not a finite number counts as 0. */
const secondsFrom = (value: unknown): number =>
  typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;

export function createPresenceReporter(deps: PresenceDeps): PresenceReporter {
  let deviceId = '';
  let attached = false;
  let lastReported: PresenceState | null = null;
  let backoffUntil = 0;
  let idle = 0;
  let away = 0;
  let sending = false;
  // Advanced by every attach report, so the outcome of a report sent under an
  // earlier attachment cannot detach or pause the current one.
  let attachment = 0;

  const presenceState = (): PresenceState => {
    if (away > 0) return 'away';
    if (idle >= deps.idleThresholdSeconds()) return 'idle';
    return 'active';
  };

  const fieldsFor = (state: PresenceState): PresenceFields => {
    if (state === 'active') return { idleForSeconds: null, awayForSeconds: null };
    if (state === 'idle') return { idleForSeconds: roundHalfUp(idle), awayForSeconds: null };
    const seconds = roundHalfUp(away);
    return { idleForSeconds: seconds, awayForSeconds: seconds };
  };

  const reportPresence = (): void => {
    if (!attached || sending || deps.now() < backoffUntil) return;
    const state = presenceState();
    if (state === lastReported) return;
    lastReported = state;
    sending = true;
    const sentUnder = attachment;
    let sendPromise: Promise<unknown>;
    try {
      sendPromise = deps.send(deviceId, fieldsFor(state));
    } catch (err) {
      sendPromise = Promise.reject(err);
    }
    sendPromise.then(
      () => {
        sending = false;
        reportPresence();
      },
      (err: unknown) => {
        sending = false;
        deps.warn('Hlášení stavu počítače do brixu selhalo:', err);
        if (sentUnder !== attachment) {
          reportPresence();
          return;
        }
        if (errorCode(err) === problemCodes.deviceNotAttached) attached = false;
        else backoffUntil = deps.now() + presenceRetryPauseMs;
        lastReported = null;
      },
    );
  };

  return {
    setDeviceId: (id) => void (deviceId = id),
    getDeviceId: () => deviceId,
    idleSeconds(seconds) {
      idle = secondsFrom(seconds);
      reportPresence();
    },
    awaySeconds(seconds) {
      away = secondsFrom(seconds);
      reportPresence();
    },
    deviceAttached(value) {
      attachment += 1;
      attached = value === true;
      lastReported = null;
      backoffUntil = 0;
      if (attached) reportPresence();
    },
    presenceState,
    reportPresence,
  };
}
