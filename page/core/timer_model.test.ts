import { describe, expect, it } from 'vitest';
import {
  activeShare,
  clockOffset,
  extrapolateTimer,
  groupHistory,
  patchItem,
  sumByDate,
  timerView,
  toRequestRow,
} from './timer_model';
import type { ReceivedTimer, TimerItem, TimerSnapshot, WorkLogItem } from './timer_types';

const t0 = Date.UTC(2026, 2, 29, 8, 0, 0); // local receipt time
const todayText = '2026-03-29';

function item(id: number, status: string, seconds: number, extra: Partial<TimerItem> = {}): TimerItem {
  return {
    id,
    status,
    seconds,
    loggedSeconds: 60,
    days: [{ date: '2026-03-27', weight: 2 }],
    node: { id: 1000 + id, key: `T${id}`, name: `úkol ${id}`, url: `https://brix.example/t/${id}` },
    requirement: { projectName: 'Projekt', name: `Požadavek ${id}` },
    solved: false,
    ...extra,
  };
}

function snapshot(extra: Partial<TimerSnapshot> = {}): TimerSnapshot {
  return {
    computedAtEpochMs: t0,
    runningSinceEpochMs: t0 - 3_600_000,
    notMeasuringSinceEpochMs: null,
    awaySinceEpochMs: null,
    paused: false,
    dayCapSeconds: 28_800,
    items: [item(1, 'active', 100.4), item(2, 'paused', 99.9), item(3, 'active', 0)],
    idle: null,
    away: null,
    pause: null,
    ...extra,
  };
}

const received = (timer: TimerSnapshot, receivedAt = t0): ReceivedTimer => ({ timer, receivedAt });
const heldOf = (r: ReceivedTimer, now: number) => timerView(r, now, todayText).requests.map((row) => row.held);

describe('running time', () => {
  it('splits the elapsed time equally among the active items', () => {
    const r = received(snapshot());
    expect(activeShare(r, t0 + 10_000)).toBe(5);
    expect(heldOf(r, t0 + 10_000)).toEqual([105, 99, 5]);
  });

  it.each([
    ['runningSinceEpochMs is null', snapshot({ runningSinceEpochMs: null })],
    ['no item is active', snapshot({ items: [item(1, 'paused', 100.4), item(2, 'done', 99.9)] })],
  ])('nothing moves when %s', (_label, timer) => {
    const r = received(timer);
    expect(activeShare(r, t0 + 3_600_000)).toBe(0);
    expect(heldOf(r, t0 + 3_600_000)).toEqual(heldOf(r, t0));
  });

  it('never takes time away when the local clock goes back', () => {
    const r = received(snapshot());
    expect(activeShare(r, t0 - 60_000)).toBe(0);
    expect(heldOf(r, t0 - 60_000)).toEqual([100, 99, 0]);
  });

  it('floors held and never rounds it', () => {
    const r = received(snapshot({ items: [item(1, 'active', 99.9)] }));
    expect(heldOf(r, t0)).toEqual([99]);
    expect(heldOf(r, t0 + 99)).toEqual([99]);
    expect(heldOf(r, t0 + 100)).toEqual([100]);
  });
});

describe('toRequestRow', () => {
  it('maps the item fields, a null task name becoming empty text and a null project staying null', () => {
    const row = toRequestRow(
      item(7, 'active', 12.7, { node: { id: 5, key: 'T7', name: null, url: 'u' }, requirement: { projectName: null, name: 'R' }, solved: true }),
      2,
      todayText,
    );
    expect(row).toEqual({
      id: '7',
      tno: 'T7',
      project: null,
      desc: 'R',
      task: '',
      held: 14,
      logged: 60,
      days: [{ date: '2026-03-27', weight: 2 }],
      status: 'active',
      url: 'u',
      solved: true,
    });
  });

  it.each([
    ['any other status', 'stopped', 'paused'],
    ['"paused"', 'paused', 'paused'],
  ])('%s shows as paused and gets no share', (_label, status, shown) => {
    const row = toRequestRow(item(1, status, 10), 50, todayText);
    expect(row.status).toBe(shown);
    expect(row.held).toBe(10);
  });

  it.each([
    ['no days', null],
    ['an empty day list', []],
  ])('gives an item with %s one day today at weight 1', (_label, days) => {
    expect(toRequestRow(item(1, 'active', 0, { days }), 0, '2026-10-25').days).toEqual([
      { date: '2026-10-25', weight: 1 },
    ]);
  });

  it('copies the days so the row never aliases the snapshot', () => {
    const source = item(1, 'active', 0);
    const row = toRequestRow(source, 0, todayText);
    row.days[0].weight = 9;
    expect(source.days![0].weight).toBe(2);
  });
});

describe('sumByDate', () => {
  it('sums positive seconds per date and skips the rest', () => {
    expect(
      sumByDate([
        { date: '2026-03-28', seconds: 0 },
        { date: '2026-03-29', seconds: 120 },
        { date: '2026-03-28', seconds: -5 },
        { date: '2026-03-29', seconds: 30.5 },
        { date: '2026-03-27', seconds: 10 },
      ]),
    ).toEqual({ '2026-03-29': 150.5, '2026-03-27': 10 });
    expect(sumByDate(null)).toEqual({});
    expect(sumByDate(undefined)).toEqual({});
  });
});

describe('timerView', () => {
  it('carries the flags and builds the three day maps', () => {
    const view = timerView(
      received(
        snapshot({
          paused: true,
          awaySinceEpochMs: t0 - 1_000,
          dayCapSeconds: null,
          idle: [{ date: '2026-03-28', seconds: 0 }],
          pause: [
            { date: '2026-03-28', seconds: 300 },
            { date: '2026-03-28', seconds: 200 },
          ],
        }),
      ),
      t0,
      todayText,
    );
    expect(view).toMatchObject({
      paused: true,
      away: true,
      idleLive: 0,
      idleDays: {},
      awayDays: {},
      pauseDays: { '2026-03-28': 500 },
      dayCapSeconds: null,
      pauseLive: 0,
    });
    expect(view.requests.map((r) => r.id)).toEqual(['1', '2', '3']);
  });

  it('measures a running pause on the server clock', () => {
    // Local clock 300 s behind the server: at receipt the server says 08:00, the local clock 07:55.
    const localReceipt = t0 - 300_000;
    const r = received(snapshot({ notMeasuringSinceEpochMs: t0 - 120_000 }), localReceipt);
    expect(clockOffset(r)).toBe(300_000);
    expect(timerView(r, localReceipt, todayText).pauseLive).toBe(120);
    expect(timerView(r, localReceipt + 30_999, todayText).pauseLive).toBe(150);
  });

  it('counts a pause that starts in the server future as 0', () => {
    const r = received(snapshot({ notMeasuringSinceEpochMs: t0 + 60_000 }));
    expect(timerView(r, t0, todayText).pauseLive).toBe(0);
  });

  it('uses the offset of this snapshot only', () => {
    const pauseStart = t0 - 60_000;
    const early = received(snapshot({ notMeasuringSinceEpochMs: pauseStart }), t0 - 5_000); // offset +5 s
    const late = received(snapshot({ notMeasuringSinceEpochMs: pauseStart }), t0 + 5_000); // offset -5 s
    expect(timerView(early, t0, todayText).pauseLive).toBe(65);
    expect(timerView(late, t0, todayText).pauseLive).toBe(55);
  });
});

describe('extrapolateTimer', () => {
  const timers: [string, TimerSnapshot][] = [
    ['running', snapshot({ notMeasuringSinceEpochMs: t0 - 7_777 })],
    ['runningSinceEpochMs null', snapshot({ runningSinceEpochMs: null, notMeasuringSinceEpochMs: t0 - 1_234 })],
    ['one active item', snapshot({ items: [item(1, 'active', 0.3), item(2, 'paused', 1)] })],
  ];

  it.each(timers)('(%s) then a view at the same instant equals the view before it', (_label, timer) => {
    const r = received(timer, t0 - 250);
    for (const now of [t0, t0 + 7_333, t0 + 86_400_123]) {
      const moved = extrapolateTimer(r, now);
      expect(timerView(moved, now, todayText)).toEqual(timerView(r, now, todayText));
      expect(clockOffset(moved)).toBe(clockOffset(r));
      expect(moved.receivedAt).toBe(now);
    }
  });

  it('keeps counting from the new base', () => {
    const moved = extrapolateTimer(received(snapshot()), t0 + 10_000);
    expect(moved.timer.items.map((i) => i.seconds)).toEqual([105.4, 99.9, 5]);
    expect(moved.timer.computedAtEpochMs).toBe(t0 + 10_000);
    expect(heldOf(moved, t0 + 20_000)).toEqual([110, 99, 10]);
  });

  it('leaves the original snapshot untouched', () => {
    const r = received(snapshot());
    extrapolateTimer(r, t0 + 10_000);
    expect(r.timer.items[0].seconds).toBe(100.4);
    expect(r.receivedAt).toBe(t0);
  });
});

describe('patchItem', () => {
  it('replaces the fields of the matching item only', () => {
    const r = received(snapshot());
    const patched = patchItem(r, 2, { seconds: 500, days: [{ date: '2026-03-29', weight: 1 }] });
    expect(patched.timer.items[1]).toMatchObject({ id: 2, seconds: 500, days: [{ date: '2026-03-29', weight: 1 }] });
    expect(patched.timer.items[0]).toBe(r.timer.items[0]);
    expect(r.timer.items[1].seconds).toBe(99.9);
    expect(patched.receivedAt).toBe(r.receivedAt);
  });

  it('returns the same snapshot for an unknown id', () => {
    const r = received(snapshot());
    expect(patchItem(r, 42, { seconds: 1 })).toBe(r);
  });
});

describe('groupHistory', () => {
  const log = (key: string, date: string, seconds: number, name: string | null = 'n', projectName: string | null = 'P'): WorkLogItem => ({
    node: { id: Number(key.slice(1)), key, name, url: `u/${key}` },
    requirement: { projectName, name: `R ${key}` },
    date,
    seconds,
  });

  it('groups by task and day, the first item naming the entry', () => {
    const out = groupHistory([log('T5', '2026-12-14', 600, 'first'), log('T5', '2026-12-14', 300, 'second')]);
    expect(out).toEqual([
      { tno: 'T5', project: 'P', desc: 'R T5', task: 'first', logged: 900, completedDate: '2026-12-14', url: 'u/T5', nodeId: 5 },
    ]);
  });

  it('orders newest day first, then task number as text', () => {
    const out = groupHistory([
      log('T3', '2026-12-13', 1),
      log('T45', '2026-12-14', 1),
      log('T12', '2026-12-13', 1),
      log('T123', '2026-12-14', 1),
      log('T3', '2026-12-14', 1),
      log('T45', '2026-12-13', 1),
    ]);
    expect(out.map((e) => `${e.completedDate} ${e.tno}`)).toEqual([
      '2026-12-14 T123',
      '2026-12-14 T3',
      '2026-12-14 T45',
      '2026-12-13 T12',
      '2026-12-13 T3',
      '2026-12-13 T45',
    ]);
  });

  it('keeps a null task name as null and turns a null project into empty text', () => {
    const [entry] = groupHistory([log('T1', '2026-12-14', 1, null, null)]);
    expect(entry.task).toBeNull();
    expect(entry.project).toBe('');
  });

  it('gives an empty history for no items', () => {
    expect(groupHistory([])).toEqual([]);
  });
});
