import { describe, expect, it } from 'vitest';
import { applyDayEdits } from './day_edits';

describe('applyDayEdits', () => {
  const server = { '2026-12-13': 3_600, '2026-12-14': 1_800 };

  it('deletes known days the edit left out and never raises a day', () => {
    const edit = { days: { '2026-12-14': 2_400 }, known: new Set(['2026-12-13', '2026-12-14']) };
    expect(applyDayEdits(server, edit)).toEqual({ '2026-12-14': 1_800 });
  });

  it('lowers an edited day and shows a day the server added later in full', () => {
    const edit = { days: { '2026-12-13': 600 }, known: new Set(['2026-12-13']) };
    expect(applyDayEdits(server, edit)).toEqual({ '2026-12-13': 600, '2026-12-14': 1_800 });
  });

  it('hides edited days the server no longer has and days edited to zero', () => {
    const edit = { days: { '2026-12-12': 100, '2026-12-13': 0 }, known: new Set(['2026-12-12', '2026-12-13']) };
    expect(applyDayEdits(server, edit)).toEqual({ '2026-12-14': 1_800 });
  });

  it('leaves the map as it is without an edit', () => {
    expect(applyDayEdits(server, undefined)).toBe(server);
  });
});
