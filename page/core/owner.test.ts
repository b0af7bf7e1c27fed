import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ownerHarness, snapshot, item } from './testing/owner_harness';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-14T10:00:00+01:00'));
});
afterEach(() => vi.useRealTimers());

const workLog = (key: string, date: string, seconds: number) => ({
  node: { id: 1, key, name: null, url: 'u' },
  requirement: { projectName: null, name: 'r' },
  date,
  seconds,
});

describe('connection and history', () => {
  it('loads the history on each return to online, once for a repeated online', async () => {
    const h = ownerHarness();
    const ranges: string[] = [];
    h.answerWorkLogs(async (from, to) => {
      ranges.push(`${from}..${to}`);
      return { items: [] };
    });
    h.owner.setConnection('online');
    h.owner.setConnection('online');
    h.owner.setConnection('offline');
    h.owner.setConnection('online');
    await vi.advanceTimersByTimeAsync(0);
    expect(ranges).toEqual(['2026-10-13..2026-12-14', '2026-10-13..2026-12-14']);
  });

  it('empties the requests and the history on sign-out and keeps the error', async () => {
    const h = ownerHarness();
    h.answerWorkLogs(async () => ({ items: [workLog('T5', '2026-12-14', 600)] }));
    h.owner.applySnapshot(snapshot());
    h.owner.setConnection('online');
    await vi.advanceTimersByTimeAsync(0);
    h.run('showError', { message: 'Chyba' });
    expect(h.view().history).toHaveLength(1);
    h.owner.setConnection('signedOut');
    expect(h.view().requests).toEqual([]);
    expect(h.view().history).toEqual([]);
    expect(h.view().error).toBe('Chyba');
  });

  it('knows the timer from its first snapshot until a sign-out', () => {
    const h = ownerHarness();
    h.owner.setConnection('online');
    expect(h.owner.timerKnown()).toBe(false);
    h.owner.applySnapshot(snapshot());
    expect(h.owner.timerKnown()).toBe(true);
    h.owner.setConnection('offline');
    expect(h.owner.timerKnown()).toBe(true);
    h.owner.setConnection('signedOut');
    expect(h.owner.timerKnown()).toBe(false);
  });

  it('reloads once, 1.5 s after the last of several work-log changes', async () => {
    const h = ownerHarness();
    let loads = 0;
    h.answerWorkLogs(async () => {
      loads += 1;
      return { items: [] };
    });
    h.owner.scheduleHistoryReload();
    await vi.advanceTimersByTimeAsync(1_000);
    h.owner.scheduleHistoryReload();
    await vi.advanceTimersByTimeAsync(1_000);
    h.owner.scheduleHistoryReload();
    await vi.advanceTimersByTimeAsync(1_499);
    expect(loads).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(loads).toBe(1);
  });

  it('drops a load overtaken by a newer one and a load landing after sign-out', async () => {
    const h = ownerHarness();
    const answers: ((v: unknown) => void)[] = [];
    h.answerWorkLogs(() => new Promise((resolve) => answers.push(resolve)));
    void h.owner.loadHistory();
    void h.owner.loadHistory();
    answers[1]({ items: [workLog('T2', '2026-12-14', 60)] });
    await vi.advanceTimersByTimeAsync(0);
    answers[0]({ items: [workLog('T1', '2026-12-14', 60)] });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.view().history.map((e) => e.tno)).toEqual(['T2']);

    void h.owner.loadHistory();
    h.owner.setConnection('signedOut');
    answers[2]({ items: [workLog('T3', '2026-12-14', 60)] });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.view().history).toEqual([]);
  });

  it('keeps the history when a load fails', async () => {
    const h = ownerHarness();
    h.answerWorkLogs(async () => ({ items: [workLog('T1', '2026-12-14', 60)] }));
    await h.owner.loadHistory();
    h.answerWorkLogs(async () => Promise.reject('offline'));
    await h.owner.loadHistory();
    expect(h.view().history).toHaveLength(1);
    expect(h.warnings.at(-1)?.[0]).toBe('Načtení historie z brixu selhalo:');
  });
});

describe('day edits and resolution', () => {
  const withIdle = () => snapshot({ idle: [{ date: '2026-12-13', seconds: 1_800 }, { date: '2026-12-14', seconds: 1_800 }] });

  it.each([
    ['the whole amount, no edit', 3_600, false, { command: 'resolve_idle', subtract: true }],
    ['a part, rounded half up', 1_799.5, false, { command: 'resolve_idle', subtract: true, seconds: 1_800 }],
    ['the whole amount after a day edit', 1_800, true, { command: 'resolve_idle', subtract: true, seconds: 1_800 }],
  ] as const)('applyIdle sends %s', async (_n, amount, edited, expected) => {
    const h = ownerHarness();
    h.owner.applySnapshot(withIdle());
    if (edited) h.run('commitIdleDays', { days: { '2026-12-14': 1_800 } });
    h.run('applyIdle', { amount });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent).toEqual([expected]);
  });

  it('dismissIdle sends no seconds; applyPause without an active row sends nothing', async () => {
    const h = ownerHarness();
    h.owner.applySnapshot(snapshot({ items: [item(1, 5, 'paused')], pause: [{ date: '2026-12-14', seconds: 60 }] }));
    h.run('applyPause', { amount: 60 });
    h.run('dismissIdle', {});
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent).toEqual([{ command: 'resolve_idle', subtract: false }]);
  });

  it('shows a stored day edit and drops it once the resolution succeeded', async () => {
    const h = ownerHarness();
    h.answerCommands(async () => withIdle());
    h.owner.applySnapshot(withIdle());
    h.run('commitIdleDays', { days: { '2026-12-14': 600 } });
    expect(h.view().idleDays).toEqual({ '2026-12-14': 600 });
    h.run('applyIdle', { amount: 600 });
    await vi.advanceTimersByTimeAsync(0);
    h.owner.recompute();
    expect(h.view().idleDays).toEqual({ '2026-12-13': 1_800, '2026-12-14': 1_800 });
  });

  it('still reports the kind as unresolved while the server holds time whose days were all deleted', async () => {
    const h = ownerHarness();
    h.answerCommands(async () => snapshot());
    h.owner.applySnapshot(withIdle());
    h.run('commitIdleDays', { days: {} });
    expect(h.view().idleDays).toEqual({});
    expect(h.view().unresolved).toEqual({ idle: true, away: false, pause: false });
    // Resolving with the emptied days subtracts nothing and clears the kind at the server.
    h.run('applyIdle', { amount: 0 });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent).toEqual([{ command: 'resolve_idle', subtract: true, seconds: 0 }]);
    expect(h.view().unresolved.idle).toBe(false);
  });

  it('counts the running pause from the correction when it began earlier', async () => {
    const h = ownerHarness();
    const t = Date.now();
    h.owner.applySnapshot(snapshot({ notMeasuringSinceEpochMs: t - 600_000, pause: [{ date: '2026-12-14', seconds: 600 }] }));
    h.run('commitPauseDays', { days: { '2026-12-14': 300 } });
    await vi.advanceTimersByTimeAsync(30_000);
    h.owner.recompute();
    expect(h.view().pauseLive).toBe(30);
  });

  it('drops day edits and the snooze when another user signs in, keeps them for the same one', async () => {
    let user = 7;
    const h = ownerHarness({ user: () => user });
    h.owner.applySnapshot(snapshot({ paused: true, idle: [{ date: '2026-12-14', seconds: 900 }] }));
    h.run('commitIdleDays', { days: { '2026-12-14': 100 } });
    h.run('snooze', { minutes: 10 });
    h.owner.setConnection('signedOut');
    h.owner.applySnapshot(snapshot({ paused: true, idle: [{ date: '2026-12-14', seconds: 900 }] }));
    expect(h.view().idleDays).toEqual({ '2026-12-14': 100 });
    expect(h.view().snoozeUntil).toBe(Date.now() + 600_000);
    user = 8;
    h.owner.applySnapshot(snapshot({ paused: true, idle: [{ date: '2026-12-14', seconds: 900 }] }));
    expect(h.view().idleDays).toEqual({ '2026-12-14': 900 });
    expect(h.view().snoozeUntil).toBeNull();
  });

  it('ends a snooze when the timer runs again', () => {
    const h = ownerHarness();
    h.owner.applySnapshot(snapshot({ paused: true }));
    h.run('snooze', { minutes: 10 });
    expect(h.view().snoozeUntil).toBe(Date.now() + 600_000);
    h.owner.applySnapshot(snapshot({ computedAtEpochMs: Date.now() + 1 }));
    expect(h.view().snoozeUntil).toBeNull();
  });
});

describe('actions from other windows', () => {
  it.each([
    ['pauseRow', { id: 1.5 }],
    ['pauseRow', { id: 'abc' }],
    ['pauseRow', { id: null }],
    ['resumeRow', { id: 2 ** 60 }],
    ['setAbsolute', { id: '1', seconds: Number.NaN }],
    ['redistribute', { id: '1', share: Infinity }],
    ['toggleDay', { id: '1', date: '2026-13-01' }],
    ['commitIdleDays', { days: { '2026-12-14': 'x' } }],
    ['commitIdleDays', { days: [1] }],
    ['applyTimer', { timer: { items: 'nope' } }],
    ['removeByTno', { tno: 12 }],
    ['snooze', {}],
    ['dropTable', {}],
  ])('%s with %j is refused, logged and sends nothing', async (name, args) => {
    const h = ownerHarness();
    h.owner.applySnapshot(snapshot());
    const before = h.view();
    h.run(name, args);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.sent).toEqual([]);
    expect(h.view()).toEqual(before);
    expect(h.warnings.at(-1)?.[0]).toBe('Akce odmítnuta:');
  });

  it('takes ids as numbers or decimal text and sends them as numbers', async () => {
    const h = ownerHarness();
    h.owner.applySnapshot(snapshot());
    h.run('pauseRow', { id: 1 });
    h.run('resumeRow', { id: '2' });
    h.run('removeByTno', { tno: 't1' });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent).toEqual([
      { command: 'pause_item', itemId: 1 },
      { command: 'resume_item', itemId: 2 },
      { command: 'remove', itemId: 1 },
    ]);
  });

  it('toggleDay never leaves a request without days', async () => {
    const h = ownerHarness();
    h.owner.applySnapshot(snapshot());
    h.run('toggleDay', { id: '1', date: '2026-12-14' });
    h.run('toggleDay', { id: '2', date: '2026-12-13' });
    await vi.advanceTimersByTimeAsync(400);
    expect(h.sent).toEqual([
      { command: 'set_days', itemId: 2, days: [{ date: '2026-12-13', weight: 1 }, { date: '2026-12-14', weight: 1 }] },
    ]);
  });
});

describe('snapshot order when the server clock steps back', () => {
  const earlier = () => Date.now() - 600_000;
  const pausedEarlier = () => snapshot({ computedAtEpochMs: earlier(), paused: true });

  it.each([
    [
      'a live timer event older than the current snapshot',
      (h: ReturnType<typeof ownerHarness>) => void h.owner.applySnapshot(pausedEarlier()),
      true,
    ],
    [
      'the answer to a refetch sent after the current snapshot arrived',
      async (h: ReturnType<typeof ownerHarness>) => {
        h.answerTimer(async () => pausedEarlier());
        await h.owner.refetchTimer();
      },
      true,
    ],
    [
      'the answer to a request sent before the current snapshot arrived',
      async (h: ReturnType<typeof ownerHarness>) => {
        let answer!: (value: unknown) => void;
        h.answerTimer(() => new Promise((resolve) => (answer = resolve)));
        const refetch = h.owner.refetchTimer();
        h.owner.applySnapshot(snapshot({ computedAtEpochMs: Date.now() + 1 }));
        answer(pausedEarlier());
        await refetch;
      },
      false,
    ],
    [
      "another window's answer older than the current snapshot",
      (h: ReturnType<typeof ownerHarness>) => void h.run('applyTimer', { timer: pausedEarlier() }),
      false,
    ],
  ])('%s applies: %s', async (_name, deliver, applies) => {
    const h = ownerHarness();
    h.owner.applySnapshot(snapshot());
    await deliver(h);
    expect(h.view().paused).toBe(applies);
  });
});
