import { describe, expect, it } from 'vitest';
import { parseTimerSnapshot, parseWorkLogItems } from './timer_parse';

function rawItem(extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id: 11,
    status: 'active',
    seconds: 120.5,
    loggedSeconds: 0,
    days: [{ date: '2026-03-29', weight: 1 }],
    node: { id: 7, key: 'T7', name: 'Úkol', url: 'https://brix.example/t/7', extra: true },
    requirement: { projectName: 'P', name: 'R' },
    solved: false,
    unknownField: 'ignored',
    ...extra,
  };
}

function rawSnapshot(extra: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    computedAtEpochMs: 1_774_771_200_000,
    runningSinceEpochMs: 1_774_770_000_000,
    notMeasuringSinceEpochMs: null,
    paused: false,
    dayCapSeconds: 28_800,
    items: [rawItem()],
    idle: [{ date: '2026-03-28', seconds: 60 }],
    serverOnly: { anything: 1 },
    ...extra,
  };
}

describe('parseTimerSnapshot', () => {
  it('returns the fields the page reads, absent null-ables as null, extras dropped', () => {
    expect(parseTimerSnapshot(rawSnapshot())).toEqual({
      computedAtEpochMs: 1_774_771_200_000,
      runningSinceEpochMs: 1_774_770_000_000,
      notMeasuringSinceEpochMs: null,
      awaySinceEpochMs: null,
      paused: false,
      dayCapSeconds: 28_800,
      items: [
        {
          id: 11,
          status: 'active',
          seconds: 120.5,
          loggedSeconds: 0,
          days: [{ date: '2026-03-29', weight: 1 }],
          node: { id: 7, key: 'T7', name: 'Úkol', url: 'https://brix.example/t/7' },
          requirement: { projectName: 'P', name: 'R' },
          solved: false,
        },
      ],
      idle: [{ date: '2026-03-28', seconds: 60 }],
      away: null,
      pause: null,
    });
  });

  it('accepts an empty timer and a missing task name and project', () => {
    expect(parseTimerSnapshot(rawSnapshot({ items: [] })).items).toEqual([]);
    const [item] = parseTimerSnapshot(
      rawSnapshot({ items: [rawItem({ node: { id: 1, key: 'T1', url: 'u' }, requirement: { name: 'R' }, days: null })] }),
    ).items;
    expect(item.node.name).toBeNull();
    expect(item.requirement.projectName).toBeNull();
    expect(item.days).toBeNull();
  });

  it('reads a status that is not text as paused', () => {
    expect(parseTimerSnapshot(rawSnapshot({ items: [rawItem({ status: 1 })] })).items[0].status).toBe('paused');
  });

  it('skips day amounts that are not numbers so they cannot poison a sum', () => {
    const parsed = parseTimerSnapshot(
      rawSnapshot({ pause: [{ date: '2026-03-28', seconds: 'x' }, { date: '2026-03-28' }, { date: '2026-03-29', seconds: 5 }] }),
    );
    expect(parsed.pause).toEqual([{ date: '2026-03-29', seconds: 5 }]);
  });

  it.each([
    ['not an object', 'hello', 'stopky'],
    ['null', null, 'stopky'],
    ['no items list', rawSnapshot({ items: undefined }), 'items'],
    ['items not a list', rawSnapshot({ items: {} }), 'items'],
    ['no computation time', rawSnapshot({ computedAtEpochMs: undefined }), 'computedAtEpochMs'],
    ['a text epoch', rawSnapshot({ notMeasuringSinceEpochMs: '1774771200000' }), 'notMeasuringSinceEpochMs'],
    ['paused not a boolean', rawSnapshot({ paused: 'false' }), 'paused'],
    ['non-numeric seconds', rawSnapshot({ items: [rawItem(), rawItem({ seconds: '12' })] }), 'items[1].seconds'],
    ['NaN seconds', rawSnapshot({ items: [rawItem({ seconds: Number.NaN })] }), 'items[0].seconds'],
    ['missing node', rawSnapshot({ items: [rawItem({ node: undefined })] }), 'items[0].node'],
    ['node without a key', rawSnapshot({ items: [rawItem({ node: { id: 1, url: 'u' } })] }), 'items[0].node.key'],
    ['missing requirement', rawSnapshot({ items: [rawItem({ requirement: null })] }), 'items[0].requirement'],
    ['a text id', rawSnapshot({ items: [rawItem({ id: '11' })] }), 'items[0].id'],
    ['a bad day date', rawSnapshot({ items: [rawItem({ days: [{ date: '29.3.2026', weight: 1 }] })] }), 'items[0].days[0].date'],
    ['a bad day weight', rawSnapshot({ items: [rawItem({ days: [{ date: '2026-03-29' }] })] }), 'items[0].days[0].weight'],
    ['days not a list', rawSnapshot({ items: [rawItem({ days: 'x' })] }), 'items[0].days'],
    ['idle not a list', rawSnapshot({ idle: 5 }), 'idle'],
    ['a bad idle date', rawSnapshot({ idle: [{ date: '2026-02-30', seconds: 1 }] }), 'idle[0].date'],
  ])('rejects a snapshot with %s, naming %s', (_label, raw, path) => {
    expect(() => parseTimerSnapshot(raw)).toThrowError(`Neplatný stav stopek ze serveru: ${path}`);
  });
});

describe('parseWorkLogItems', () => {
  const good = (key: string) => ({
    node: { id: 5, key, name: null, url: 'u' },
    requirement: { projectName: null, name: 'R' },
    date: '2026-12-14',
    seconds: 600,
    other: 1,
  });

  it('keeps the good items and skips malformed ones, reporting each', () => {
    const skipped: string[] = [];
    const items = parseWorkLogItems(
      [good('T1'), { ...good('T2'), seconds: 'x' }, null, { ...good('T3'), node: undefined }, good('T4'), { ...good('T5'), date: '' }],
      (reason) => skipped.push(reason),
    );
    expect(items.map((i) => i.node.key)).toEqual(['T1', 'T4']);
    expect(items[0]).toEqual({
      node: { id: 5, key: 'T1', name: null, url: 'u' },
      requirement: { projectName: null, name: 'R' },
      date: '2026-12-14',
      seconds: 600,
    });
    expect(skipped).toEqual([
      expect.stringContaining('items[1].seconds'),
      expect.stringContaining('items[2]'),
      expect.stringContaining('items[3].node'),
      expect.stringContaining('items[5].date'),
    ]);
  });

  it('rejects an answer without an items list', () => {
    expect(() => parseWorkLogItems(undefined)).toThrowError(/items/);
    expect(() => parseWorkLogItems({ items: [] })).toThrowError(/items/);
  });
});
