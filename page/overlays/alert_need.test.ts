import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialViewState, type ViewState } from '../core/view_state';
import type { RequestRow } from '../core/timer_types';
import { frameNeeded, startAlertNeedSignal } from './alert_need';

const active: RequestRow = {
  id: '1', tno: 'T1', project: null, desc: '', task: '', held: 5, logged: 0, days: [], status: 'active', url: '', solved: false,
};
const state = (patch: Partial<ViewState>): ViewState => ({ ...initialViewState(), connection: 'online', requests: [active], ...patch });

describe('frameNeeded', () => {
  const now = 1_000_000;
  it.each<[string, Partial<ViewState>, boolean]>([
    ['running', {}, false],
    ['paused', { paused: true }, true],
    ['no active row', { requests: [] }, true],
    ['paused while signed out', { paused: true, connection: 'signedOut' }, false],
    ['paused while offline', { paused: true, connection: 'offline' }, true],
    ['paused before the first connection', { paused: true, connection: 'connecting' }, false],
    ['paused, snoozed', { paused: true, snoozeUntil: now + 1 }, false],
    ['paused, the snooze over', { paused: true, snoozeUntil: now }, true],
  ])('%s: %s', (_name, patch, expected) => {
    expect(frameNeeded(state(patch), now)).toBe(expected);
  });

  it('is not due while the timer is not known yet, connected or not', () => {
    expect(frameNeeded(state({ requests: [] }), now, false)).toBe(false);
    expect(frameNeeded(state({ requests: [], connection: 'offline' }), now, false)).toBe(false);
  });
});

describe('the owner telling the alert window', () => {
  let current: ViewState;
  let notify: () => void;
  let request: () => void;
  let beat: () => void;
  let sent: unknown[];
  let now: number;
  let known: boolean;

  beforeEach(() => {
    vi.useFakeTimers();
    current = state({});
    known = true;
    sent = [];
    now = 1_000_000;
  });
  afterEach(() => vi.useRealTimers());

  const start = () =>
    startAlertNeedSignal({
      get: () => current,
      timerKnown: () => known,
      subscribe: (cb) => {
        notify = cb;
        return () => (notify = () => undefined);
      },
      emit: async (event, payload) => void sent.push(`${event} ${payload}`),
      listen: async (_event, handler) => {
        request = handler;
        return () => (request = () => undefined);
      },
      beat: (cb) => {
        beat = cb;
        return () => (beat = () => undefined);
      },
      now: () => now,
    });

  it('sends nothing while the alert is not needed from the start (the alert page may not be loaded), then its changes, and the current need when asked', async () => {
    const stop = start();
    await vi.advanceTimersByTimeAsync(0);
    expect(sent).toEqual([]);
    request();
    current = state({ requests: [{ ...active, held: 6 }] });
    notify();
    current = state({ paused: true });
    notify();
    notify();
    request();
    current = state({});
    notify();
    expect(sent).toEqual(['vx:alert-needed false', 'vx:alert-needed true', 'vx:alert-needed true', 'vx:alert-needed false']);
    stop();
    current = state({ paused: true });
    notify();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(sent).toHaveLength(4);
  });

  it('sees a snooze run out at the next beat, without a change of state', async () => {
    current = state({ paused: true, snoozeUntil: now + 1_500 });
    const stop = start();
    expect(sent).toEqual([]);
    now += 1_000;
    beat();
    expect(sent).toEqual([]);
    now += 1_000;
    beat();
    expect(sent).toEqual(['vx:alert-needed true']);
    // Stopped: later beats send nothing.
    stop();
    current = state({});
    beat();
    expect(sent).toHaveLength(1);
  });

  it('waits for the first snapshot after the connection: its empty stand-in is not a stopped timer', () => {
    // Online, no snapshot yet: no rows, which would read as stopped.
    known = false;
    current = state({ requests: [] });
    start();
    notify();
    expect(sent).toEqual([]);
    // The snapshot: a running timer, still nothing to send; a stopped one is due.
    known = true;
    current = state({});
    notify();
    expect(sent).toEqual([]);
    current = state({ paused: true });
    notify();
    expect(sent).toEqual(['vx:alert-needed true']);
  });

  it('sends the need at start when the alert is due then', () => {
    current = state({ paused: true });
    start();
    expect(sent).toEqual(['vx:alert-needed true']);
  });
});
