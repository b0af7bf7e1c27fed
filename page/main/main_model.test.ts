import { describe, expect, it } from 'vitest';
import { AuthError } from '../core/brix_errors';
import { requestRow } from '../core/testing/request_row';
import { initialViewState, type HistoryEntry, type RequestRow, type ViewState } from '../core/view_state';
import { cardAmount, cardsShown } from './card_model';
import { datesNewestFirst, daySliderMax, deleteDay, setDay } from './day_editor_model';
import { groupHistoryByDay } from './history_groups';
import { cardDayMaps, dayCount, rowGroups, rowMenuPosition, sharePercent, signInErrorText, userLabel, windowTitle } from './main_model';

const row = (id: string, status: RequestRow['status'], held = 100): RequestRow => requestRow(id, held, { status });

const state = (patch: Partial<ViewState>): ViewState => ({ ...initialViewState(), connection: 'online', ...patch });

describe('header and title', () => {
  it.each([
    ['', null, 'Chronodeck'],
    ['3.1.0', null, 'Chronodeck 3.1.0'],
    ['', { id: 1, name: 'Jana', email: 'j@x.cz' }, 'Chronodeck — Jana'],
    ['3.1.0', { id: 1, name: '', email: 'j@x.cz' }, 'Chronodeck 3.1.0 — j@x.cz'],
    ['3.1.0', { id: 1, name: '', email: null }, 'Chronodeck 3.1.0'],
  ])('version %j and user %j give %j', (version, user, title) => {
    expect(windowTitle(version, userLabel(user))).toBe(title);
  });

  it.each([
    ['canceled', null],
    [new Error('canceled'), null],
    [new AuthError('brix odmítl přihlášení: access_denied', 'access_denied'), 'brix odmítl přihlášení: access_denied'],
    ['timed out waiting for the redirect', 'timed out waiting for the redirect'],
    [42, 'Přihlášení selhalo.'],
  ])('a sign-in rejected with %j shows %j', (err, text) => {
    expect(signInErrorText(err)).toBe(text);
  });
});

describe('rows', () => {
  it('splits active and paused rows in server order, each keeping its index in all requests', () => {
    const { active, paused } = rowGroups([row('1', 'paused'), row('2', 'active'), row('3', 'historical'), row('4', 'active')]);
    expect(active.map((r) => [r.row.id, r.index])).toEqual([['2', 1], ['4', 3]]);
    expect(paused.map((r) => [r.row.id, r.index])).toEqual([['1', 0]]);
  });

  it.each([
    [0, 0, 0],
    [100, 0, 0],
    [1, 3, 33],
    [1, 200, 1],
    [1, 201, 0],
    // A server's absurd amounts: another row of -1e308 leaves a total of 100.
    [1e308, 100, 100],
    [-1e308, 100, 0],
    [1e308, Number.POSITIVE_INFINITY, 0],
    [Number.NaN, 100, 0],
  ])('held %d of total %d is %i %%', (held, total, percent) => {
    expect(sharePercent(held, total)).toBe(percent);
  });

  it.each([
    ['in the middle', 100, 100, { left: 100, top: 100 }],
    ['near the right edge', 890, 100, { left: 900 - 236 - 8, top: 100 }],
    ['near the bottom', 100, 630, { left: 100, top: 640 - 140 }],
    ['at the left edge', 0, 0, { left: 6, top: 0 }],
  ])('the row menu opened %s of a 900 × 640 window', (_where, x, y, place) => {
    expect(rowMenuPosition(x, y, 900, 640)).toEqual(place);
  });
});

describe('resolution cards', () => {
  it('adds the running idle and pause time on today and counts days with time', () => {
    const s = state({
      idleDays: { '2026-12-13': 600 },
      idleLive: 30,
      pauseDays: { '2026-12-14': 100 },
      pauseLive: 20,
      awayDays: { '2026-12-12': 0, '2026-12-13': 50 },
    });
    const maps = cardDayMaps(s, '2026-12-14');
    expect(maps.idle).toEqual({ '2026-12-13': 600, '2026-12-14': 30 });
    expect(maps.pause).toEqual({ '2026-12-14': 120 });
    expect(dayCount(maps.away)).toBe(1);
    expect(s.idleDays).toEqual({ '2026-12-13': 600 });
  });

  it.each([
    ['a running timer without such time', {}, { snooze: false, pause: false, idle: false, away: false }],
    ['a stopped timer without pause time', { paused: true }, { snooze: true, pause: true, idle: false, away: false }],
    ['idle and away time', { idleDays: { d: 5 }, awayDays: { d: 5 } }, { snooze: false, pause: false, idle: true, away: true }],
    [
      'idle and away days all deleted while the server still holds them',
      { unresolved: { idle: true, away: true, pause: true } },
      { snooze: false, pause: true, idle: true, away: true },
    ],
  ] as const)('%s', (_name, patch, shown) => {
    expect(cardsShown(state({ requests: [row('1', 'active')], ...patch }))).toEqual(shown);
  });

  it('keeps to the server-less shape of an older owner', () => {
    const s = state({ requests: [row('1', 'active')] }) as Partial<ViewState>;
    delete s.unresolved;
    expect(cardsShown(s as ViewState).idle).toBe(false);
  });

  it.each([
    [100, 3_600, 3_600],
    [50, 3_601, 1_801],
    [0, 3_600, 0],
  ])('at %i %% of %i s the amount is %i s', (position, total, amount) => {
    expect(cardAmount(position, total)).toBe(amount);
  });
});

describe('day editor', () => {
  it('lowers and deletes on a copy; the slider stops at the current server value, at least 1', () => {
    const days = { '2026-12-12': 600, '2026-12-14': 300 };
    const lowered = setDay(days, '2026-12-14', 120.4);
    expect(lowered).toEqual({ '2026-12-12': 600, '2026-12-14': 120 });
    expect(deleteDay(lowered, '2026-12-12')).toEqual({ '2026-12-14': 120 });
    expect(days).toEqual({ '2026-12-12': 600, '2026-12-14': 300 });
    expect(datesNewestFirst(days)).toEqual(['2026-12-14', '2026-12-12']);
    expect(daySliderMax(days, '2026-12-12')).toBe(600);
    expect(daySliderMax({ '2026-12-14': 300 }, '2026-12-12')).toBe(1);
  });
});

describe('history', () => {
  const entry = (tno: string, date: string): HistoryEntry => ({
    tno,
    project: '',
    desc: '',
    task: null,
    logged: 60,
    completedDate: date,
    url: '',
    nodeId: 1,
  });

  it('groups by day, newest first, keeping the order inside a day', () => {
    const groups = groupHistoryByDay([entry('T12', '2026-12-13'), entry('T3', '2026-12-13'), entry('T9', '2026-12-14')]);
    expect(groups.map((g) => [g.date, g.entries.map((e) => e.tno)])).toEqual([
      ['2026-12-14', ['T9']],
      ['2026-12-13', ['T12', 'T3']],
    ]);
  });
});
