import { describe, expect, it } from 'vitest';
import {
  activeRows,
  activeUnlogged,
  alertNeeded,
  awayTotal,
  hasActive,
  idleTotal,
  isStopped,
  pauseTotal,
  totalUnlogged,
} from './selectors';
import type { RequestRow } from './timer_types';
import { initialViewState, type ViewState } from './view_state';

function row(id: string, held: number, status: RequestRow['status']): RequestRow {
  return { id, tno: `T${id}`, project: null, desc: '', task: '', held, logged: 0, days: [], status, url: '', solved: false };
}

const view = (patch: Partial<ViewState>): ViewState => ({ ...initialViewState(), connection: 'online', ...patch });

describe('selectors', () => {
  it('sum held time over the unlogged and the active rows', () => {
    const s = view({ requests: [row('1', 100, 'active'), row('2', 200, 'paused'), row('3', 300, 'active'), row('4', 50, 'historical')] });
    expect(totalUnlogged(s)).toBe(650 - 50);
    expect(activeUnlogged(s)).toBe(400);
    expect(activeRows(s).map((r) => r.id)).toEqual(['1', '3']);
    expect(hasActive(s)).toBe(true);
  });

  it('count the timer as stopped when paused or with no active row', () => {
    expect(isStopped(view({ requests: [row('1', 1, 'active')] }))).toBe(false);
    expect(isStopped(view({ requests: [row('1', 1, 'active')], paused: true }))).toBe(true);
    expect(isStopped(view({ requests: [row('1', 1, 'paused')] }))).toBe(true);
  });

  it.each([
    ['signed out', { connection: 'signedOut', paused: true }, 1_000, false],
    ['running', { requests: [row('1', 1, 'active')] }, 1_000, false],
    ['paused, no snooze', { paused: true }, 1_000, true],
    ['snoozed until later', { paused: true, snoozeUntil: 2_000 }, 1_999, false],
    ['snooze reached', { paused: true, snoozeUntil: 2_000 }, 2_000, true],
  ] as const)('alertNeeded: %s', (_name, patch, now, expected) => {
    expect(alertNeeded(view(patch as Partial<ViewState>), now)).toBe(expected);
  });

  it('add the live parts to the idle and pause totals', () => {
    const s = view({
      idleDays: { '2026-12-13': 10, '2026-12-14': 5 },
      idleLive: 1,
      awayDays: { '2026-12-14': 7 },
      pauseDays: { '2026-12-14': 20 },
      pauseLive: 30,
    });
    expect([idleTotal(s), awayTotal(s), pauseTotal(s)]).toEqual([16, 7, 50]);
  });
});
