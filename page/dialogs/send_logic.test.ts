import { describe, expect, it } from 'vitest';
import type { RequestRow } from '../core/timer_types';
import {
  barSegments,
  dragShares,
  finishEntry,
  finishFigures,
  planSend,
  sendRows,
  sendTotals,
  toggleAllIncluded,
  zeroIncluded,
  type SendEdits,
} from './send_logic';

function row(id: string, held: number, status: RequestRow['status'] = 'paused', days = 1): RequestRow {
  return {
    id,
    tno: `T${id}`,
    project: `P${id}`,
    desc: `D${id}`,
    task: '',
    held,
    logged: 0,
    days: Array.from({ length: days }, (_, i) => ({ date: `2026-12-1${i}`, weight: 1 })),
    status,
    url: '',
    solved: false,
  };
}

describe('the send dialog rows and totals', () => {
  const rows = [row('1', 600, 'active'), row('2', 0), row('3', 300), row('4', 900, 'historical'), row('5', 120)];

  it('list the requests holding time, in order', () => {
    expect(sendRows({ requests: rows }).map((r) => r.id)).toEqual(['1', '3', '5']);
  });

  it.each<[string, SendEdits, { toSend: number; discarded: number; allIncluded: boolean; includedCount: number }]>([
    ['untouched rows send all they hold', {}, { toSend: 1_020, discarded: 0, allIncluded: true, includedCount: 3 }],
    [
      'a touched row sends its amount, capped at what it holds',
      { '1': { include: true, touched: true, amount: 200 }, '3': { include: true, touched: true, amount: 9_999 } },
      { toSend: 620, discarded: 400, allIncluded: true, includedCount: 3 },
    ],
    [
      'an excluded row counts nowhere',
      { '5': { include: false, touched: false, amount: 0 } },
      { toSend: 900, discarded: 0, allIncluded: false, includedCount: 2 },
    ],
    [
      'rows at zero still count as included',
      { '1': { include: true, touched: true, amount: 0 } },
      { toSend: 420, discarded: 600, allIncluded: true, includedCount: 3 },
    ],
  ])('%s', (_case, edits, totals) => {
    expect(sendTotals(sendRows({ requests: rows }), edits)).toEqual(totals);
  });

  it('with no rows total nothing and count as all included', () => {
    expect(sendTotals([], {})).toEqual({ toSend: 0, discarded: 0, allIncluded: true, includedCount: 0 });
  });

  it('"Zahrnout vše" excludes all when all are in, else includes all, dropping rows no longer shown', () => {
    const shown = sendRows({ requests: rows });
    const gone = { include: false, touched: true, amount: 5 };
    const allOut = toggleAllIncluded(shown, { '9': gone });
    expect(Object.keys(allOut)).toEqual(['1', '3', '5']);
    expect(Object.values(allOut).every((e) => !e.include)).toBe(true);
    const partly = { '1': { include: false, touched: true, amount: 7 } };
    expect(toggleAllIncluded(shown, partly)['1']).toEqual({ include: true, touched: true, amount: 7 });
  });

  it('"Vynulovat" zeroes included rows and keeps excluded ones as they are', () => {
    const shown = sendRows({ requests: rows });
    const excluded = { include: false, touched: true, amount: 50 };
    expect(zeroIncluded(shown, { '3': excluded })).toEqual({
      '1': { include: true, touched: true, amount: 0 },
      '3': excluded,
      '5': { include: true, touched: true, amount: 0 },
    });
  });
});

describe('planSend', () => {
  const requests = [row('1', 600), row('2', 300), row('3', 100)];

  it('makes entries in the given order, skips rows gone, and clears rows under a second', () => {
    const plan = planSend(
      [
        ['3', 100],
        ['9', 50],
        ['1', 0.5],
        ['2', 300],
      ],
      requests,
      true,
      { description: 'hotovo' },
    );
    expect(plan.entries).toEqual([
      { itemId: 3, seconds: 100, finish: true, description: 'hotovo' },
      { itemId: 2, seconds: 300, finish: true, description: 'hotovo' },
    ]);
    expect(JSON.stringify(plan.entries[0])).toBe('{"itemId":3,"seconds":100,"finish":true,"description":"hotovo"}');
    expect(plan.toClear.map((r) => r.id)).toEqual(['1']);
  });

  it('leaves the description out without a note', () => {
    expect(JSON.stringify(planSend([['1', 60]], requests, false, {}).entries)).toBe('[{"itemId":1,"seconds":60,"finish":false}]');
  });
});

describe('the finish dialog', () => {
  it.each([
    ['untouched: all of it', row('1', 3_600), false, 0, { unlogged: 3_600, days: 1, toSend: 3_600, percent: 100, discarded: 0 }],
    ['three quarters', row('1', 3_600), true, 2_700, { unlogged: 3_600, days: 1, toSend: 2_700, percent: 75, discarded: 900 }],
    ['rounded per cent', row('1', 3), true, 2, { unlogged: 3, days: 1, toSend: 2, percent: 67, discarded: 1 }],
    ['amount above the time left', row('1', 100, 'paused', 3), true, 500, { unlogged: 100, days: 3, toSend: 100, percent: 100, discarded: 0 }],
    ['no time yet', row('1', 0), false, 0, { unlogged: 0, days: 1, toSend: 0, percent: 0, discarded: 0 }],
    ['row gone', undefined, true, 50, { unlogged: 0, days: 0, toSend: 0, percent: 0, discarded: 0 }],
  ])('%s', (_case, r, touched, amount, figures) => {
    expect(finishFigures(r, touched, amount)).toEqual(figures);
  });

  it.each([
    [false, {}, '{"itemId":7,"seconds":90,"keepRemainder":true}'],
    [true, {}, '{"itemId":7,"seconds":90,"finish":true}'],
    [false, { description: 'a' }, '{"itemId":7,"seconds":90,"keepRemainder":true,"description":"a"}'],
  ])('entry with finish %s and note %j is %s', (finish, note, json) => {
    expect(JSON.stringify(finishEntry('7', 90, finish, note))).toBe(json);
  });
});

describe('the distribution bar', () => {
  it('sizes segments by share, colours them by position in all requests, and labels 7 % and more', () => {
    const requests = [row('1', 930, 'active'), row('2', 500, 'historical'), row('3', 70), row('4', 0)];
    const segments = barSegments({ requests }, 1_000);
    expect(segments.map((s) => [s.row.id, s.left, s.width, s.opacity, s.label])).toEqual([
      ['1', 0, 93, 1, '93 %'],
      ['3', 93, 7, 0.4, '7 %'],
      ['4', 100, 0, 0.4, null],
    ]);
    expect(barSegments({ requests: [row('1', 69), row('2', 931)] }, 1_000)[0].label).toBeNull();
    expect(segments[1].color).not.toBe(segments[0].color);
    expect(segments[0].title).toBe('P1 - T1 - D1');
  });

  it.each<[string, number[], number, Array<[number, number, string | null]>]>([
    ['one row of 1e308 s', [1e308], 1e308, [[0, 100, '100 %']]],
    ['rows of 1e308, -1e308 and 60 s', [1e308, -1e308, 60], 60, [[0, 100, '100 %'], [100, 0, null], [100, 100, '100 %']]],
  ])('bounds every share of %s to 0..100 %%', (_label, held, total, expected) => {
    const segments = barSegments({ requests: held.map((h, i) => row(String(i + 1), h)) }, total);
    expect(segments.map((s) => [s.left, s.width, s.label])).toEqual(expected);
  });

  it('is not drawn for a total of 0', () => {
    expect(barSegments({ requests: [row('1', 0)] }, 0)).toEqual([]);
  });

  const drag = { barWidth: 500, leftShare: 40, pairShare: 60, startX: 100 };
  it.each([
    ['10 % of the bar to the right', 150, { left: 50, right: 10 }],
    ['back to where it started', 100, { left: 40, right: 20 }],
    ['far right stops 3 % before the right end', 900, { left: 57, right: 3 }],
    ['far left stops at 3 %', -900, { left: 3, right: 57 }],
  ])('dragged %s', (_case, x, shares) => {
    const moved = dragShares(drag, x)!;
    expect(moved.left).toBeCloseTo(shares.left, 9);
    expect(moved.right).toBeCloseTo(shares.right, 9);
  });

  it('leaves a pair holding less than 6 % as it is', () => {
    expect(dragShares({ ...drag, leftShare: 2, pairShare: 5 }, 300)).toBeNull();
  });
});
