import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BrixError } from './brix_errors';
import { getDeviceId, deviceIdKey } from './device_id';
import { createPresenceReporter, type PresenceFields } from './presence';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-14T10:00:00+01:00'));
});
afterEach(() => vi.useRealTimers());

function harness(opts: { manual?: boolean; threshold?: number } = {}) {
  const reports: { deviceId: string; fields: PresenceFields }[] = [];
  const answers: { resolve: () => void; reject: (e: unknown) => void }[] = [];
  let fail: unknown = null;
  const warnings: unknown[][] = [];
  const p = createPresenceReporter({
    send: (deviceId, fields) => {
      reports.push({ deviceId, fields });
      if (opts.manual) return new Promise<void>((resolve, reject) => answers.push({ resolve, reject }));
      return fail === null ? Promise.resolve() : Promise.reject(fail);
    },
    idleThresholdSeconds: () => opts.threshold ?? 1_200,
    now: () => Date.now(),
    warn: (...args) => void warnings.push(args),
  });
  p.setDeviceId('dev-1');
  return {
    p,
    reports,
    answers,
    warnings,
    failWith: (e: unknown) => void (fail = e),
    states: () => reports.map((r) => r.fields),
    round: async (idle: number, away: number) => {
      p.idleSeconds(idle);
      await vi.advanceTimersByTimeAsync(0);
      p.awaySeconds(away);
      await vi.advanceTimersByTimeAsync(0);
    },
  };
}

const active = { idleForSeconds: null, awayForSeconds: null };

describe('presence state', () => {
  it('turns idle at the threshold, not a second before', async () => {
    const h = harness();
    await h.round(1_199, 0);
    expect(h.p.presenceState()).toBe('active');
    await h.round(1_200, 0);
    expect(h.p.presenceState()).toBe('idle');
  });

  it('stays away until the away number of a present round arrives', async () => {
    const h = harness();
    await h.round(0, 3);
    h.p.idleSeconds(0);
    expect(h.p.presenceState()).toBe('away');
    h.p.awaySeconds(0);
    expect(h.p.presenceState()).toBe('active');
  });
});

describe('reports', () => {
  it('send each change with the body in key order, and nothing while detached', async () => {
    const h = harness();
    await h.round(1_300, 0);
    expect(h.reports).toEqual([]);
    h.p.deviceAttached(true);
    await vi.advanceTimersByTimeAsync(0);
    await h.round(1_301, 0);
    // idle, then the session locks: active (idle 0), then away
    await h.round(0, 1);
    expect(h.reports.map((r) => r.deviceId)).toEqual(['dev-1', 'dev-1', 'dev-1']);
    expect(h.states()).toEqual([{ idleForSeconds: 1_300, awayForSeconds: null }, active, { idleForSeconds: 1, awayForSeconds: 1 }]);
    expect(Object.keys(h.reports[0].fields)).toEqual(['idleForSeconds', 'awayForSeconds']);
  });

  it('re-sends the current state right after a new attach', async () => {
    const h = harness();
    h.p.deviceAttached(true);
    await vi.advanceTimersByTimeAsync(0);
    h.p.deviceAttached(false);
    await h.round(5, 0);
    h.p.deviceAttached(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.states()).toEqual([active, active]);
  });

  it('stop after device-not-attached until the next attach', async () => {
    const h = harness();
    h.failWith(new BrixError('not attached', 409, 'urn:brix:problem:device-not-attached'));
    h.p.deviceAttached(true);
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(20_000);
    await h.round(1_500, 0);
    expect(h.reports).toHaveLength(1);
    expect(h.warnings[0][0]).toBe('Hlášení stavu počítače do brixu selhalo:');
    h.failWith(null);
    h.p.deviceAttached(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.states().at(-1)).toEqual({ idleForSeconds: 1_500, awayForSeconds: null });
  });

  it('pause for 10 s after any other failure, then send the current state', async () => {
    const h = harness();
    h.failWith(new BrixError('down', 503));
    h.p.deviceAttached(true);
    await vi.advanceTimersByTimeAsync(0);
    h.failWith(null);
    await vi.advanceTimersByTimeAsync(9_999);
    await h.round(3, 0);
    expect(h.reports).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    await h.round(4, 0);
    expect(h.states()).toEqual([active, active]);
  });

  it('leave one at a time and end with the latest state', async () => {
    const h = harness({ manual: true, threshold: 10 });
    h.p.deviceAttached(true);
    await h.round(20, 0);
    await h.round(0, 1);
    await h.round(0, 2);
    expect(h.states()).toEqual([active]);
    h.answers[0].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.states()).toEqual([active, { idleForSeconds: 2, awayForSeconds: 2 }]);
    h.answers[1].resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(h.reports).toHaveLength(2);
  });

  it('treat non-numeric native numbers as zero', async () => {
    const h = harness();
    h.p.awaySeconds(Number.NaN);
    h.p.idleSeconds('99999' as unknown as number);
    expect(h.p.presenceState()).toBe('active');
  });
});

describe('device id', () => {
  function memory() {
    const data = new Map<string, string>();
    return { data, storage: { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => void data.set(k, v) } };
  }

  it('is created once and reused by later starts', () => {
    const m = memory();
    let n = 0;
    const newId = () => `uuid-${++n}`;
    expect(getDeviceId(() => m.storage, newId)).toBe('uuid-1');
    expect(getDeviceId(() => m.storage, newId)).toBe('uuid-1');
    expect(m.data.get(deviceIdKey)).toBe('uuid-1');
  });

  it('is new for every start when storage cannot be used', () => {
    let n = 0;
    const broken = () => {
      throw new Error('SecurityError');
    };
    const newId = () => `uuid-${++n}`;
    expect(getDeviceId(broken, newId)).toBe('uuid-1');
    expect(getDeviceId(broken, newId)).toBe('uuid-2');
  });
});
