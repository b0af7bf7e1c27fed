import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BrixError } from './brix_errors';
import { ownerHarness, snapshot, item } from './testing/owner_harness';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-14T10:00:00+01:00'));
});
afterEach(() => vi.useRealTimers());

async function started(h: ReturnType<typeof ownerHarness>, snap = snapshot()) {
  h.owner.applySnapshot(snap);
  await vi.advanceTimersByTimeAsync(0);
}

describe('held-back edits', () => {
  it('send one set_held with the later value 400 ms after the second of two edits', async () => {
    const h = ownerHarness();
    await started(h);
    h.run('setAbsolute', { id: '1', seconds: 500 });
    await vi.advanceTimersByTimeAsync(100);
    h.run('setAbsolute', { id: '1', seconds: 700 });
    expect(h.view().requests[0].held).toBe(700);
    await vi.advanceTimersByTimeAsync(399);
    expect(h.sent).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.sent).toEqual([{ command: 'set_held', itemId: 1, seconds: 700 }]);
  });

  it('send keys in the order of their last update, one command per key', async () => {
    const h = ownerHarness();
    await started(h);
    h.run('setAbsolute', { id: '1', seconds: 50 });
    h.run('redistribute', { id: '2', share: 0.5 });
    h.run('setAbsolute', { id: '1', seconds: 60 });
    await vi.advanceTimersByTimeAsync(400);
    expect(h.sent).toEqual([
      { command: 'set_share', itemId: 2, share: 0.5 },
      { command: 'set_held', itemId: 1, seconds: 60 },
    ]);
  });

  it('let a later setAbsolute replace the value of a redistributePair on the same row', async () => {
    const h = ownerHarness();
    await started(h);
    h.run('redistributePair', { idA: '1', idB: '2', heldA: 120, heldB: 180 });
    h.run('setAbsolute', { id: '2', seconds: 90 });
    await vi.advanceTimersByTimeAsync(400);
    expect(h.sent).toEqual([
      { command: 'set_held', itemId: 1, seconds: 120 },
      { command: 'set_held', itemId: 2, seconds: 90 },
    ]);
  });

  it('keep unconfirmed edits on top of a snapshot arriving meanwhile', async () => {
    const h = ownerHarness();
    await started(h);
    h.run('setAbsolute', { id: '2', seconds: 900 });
    h.owner.applySnapshot(snapshot({ computedAtEpochMs: Date.now() + 5 }));
    expect(h.view().requests[1].held).toBe(900);
  });

  it('are ignored before the first snapshot', async () => {
    const h = ownerHarness();
    h.run('setAbsolute', { id: '1', seconds: 500 });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.sent).toEqual([]);
  });

  it('are flushed on quit and the wait ends when the server has answered', async () => {
    const h = ownerHarness();
    await started(h);
    h.run('setAbsolute', { id: '1', seconds: 300 });
    const flushed = h.owner.flushPendingEdits(2_000);
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent).toEqual([{ command: 'set_held', itemId: 1, seconds: 300 }]);
    await expect(flushed).resolves.toBe(true);
  });

  it('give up waiting on quit after the bound when the server does not answer', async () => {
    const h = ownerHarness({ manual: true });
    await started(h);
    h.run('setAbsolute', { id: '1', seconds: 300 });
    const flushed = h.owner.flushPendingEdits(1_500);
    await vi.advanceTimersByTimeAsync(1_500);
    await expect(flushed).resolves.toBe(false);
    expect(h.sent).toHaveLength(1);
  });
});

describe('the serial queue', () => {
  it('sends the solo commands one at a time, each after the previous answer', async () => {
    const h = ownerHarness({ manual: true });
    await started(h, snapshot({ items: [item(1, 10), item(2, 20), item(3, 30, 'paused')] }));
    h.run('soloRow', { id: '3' });
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent.map((c) => [c.command, c.itemId])).toEqual([['pause_item', 1]]);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(h.sent).toHaveLength(1);
    h.pending[0].resolve(snapshot({ computedAtEpochMs: Date.now() }));
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent.map((c) => [c.command, c.itemId])).toEqual([['pause_item', 1], ['pause_item', 2]]);
    h.pending[1].reject(new BrixError('gone', 404, 'urn:brix:problem:not-found'));
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent.map((c) => [c.command, c.itemId])).toEqual([['pause_item', 1], ['pause_item', 2], ['resume_item', 3]]);
  });

  const failures: [string, unknown, string][] = [
    ['conflict', new BrixError('x', 409, 'urn:brix:problem:conflict'), 'Není aktivní požadavek, ke kterému by šel čas přidat.'],
    ['not found', new BrixError('x', 404, 'urn:brix:problem:not-found'), 'Položka už ve stopkách není.'],
    ['scope', new BrixError('x', 403, 'urn:brix:problem:insufficient-scope'), 'Na ovládání stopek nemáš v brixu oprávnění.'],
    ['permission', new BrixError('x', 403, 'urn:brix:problem:permission-denied'), 'Na ovládání stopek nemáš v brixu oprávnění.'],
    ['channel', new BrixError('x', 403, 'urn:brix:problem:channel-denied'), 'Na ovládání stopek nemáš v brixu oprávnění.'],
    ['401', new BrixError('Unauthorized', 401, 'urn:brix:problem:unauthorized'), 'Nejsi přihlášený do brixu.'],
    ['transport', 'error sending request: connection refused', 'brix je nedostupný – akce se neprovedla.'],
    ['failed sign-in', Object.assign(new Error('denied'), { name: 'AuthError' }), 'brix je nedostupný – akce se neprovedla.'],
    ['server message', new BrixError('Databáze spí', 500), 'Databáze spí'],
    ['no message', new BrixError('', 500), 'Akce se nepodařila.'],
  ];

  it.each(failures)('a %s failure shows its text, refetches the timer and drops the held edits', async (_n, error, text) => {
    const h = ownerHarness();
    await started(h);
    h.answerCommands(async (c) => {
      if (c.command === 'pause_all') throw error;
      return snapshot();
    });
    h.run('setAbsolute', { id: '1', seconds: 10 });
    h.run('setAbsolute', { id: '2', seconds: 20 });
    h.run('togglePause', {});
    await vi.advanceTimersByTimeAsync(1_000);
    expect(h.view().error).toBe(text);
    expect(h.timerCalls()).toBe(1);
    expect(h.sent).toEqual([{ command: 'pause_all' }]);
    expect(h.warnings.some((w) => w[0] === 'Příkaz stopek pause_all selhal:')).toBe(true);
  });

  it('clears the error with the next successful command', async () => {
    const h = ownerHarness();
    await started(h);
    h.run('showError', { message: 'Chyba' });
    expect(h.view().error).toBe('Chyba');
    h.run('togglePause', {});
    await vi.advanceTimersByTimeAsync(0);
    expect(h.view().error).toBeNull();
  });
});

describe('answers', () => {
  it('an answer that is not a snapshot counts as success and the timer is fetched again', async () => {
    const h = ownerHarness();
    await started(h);
    h.run('showError', { message: 'Chyba' });
    h.answerCommands(async () => ({ ok: true }));
    h.answerTimer(async () => snapshot({ paused: true, computedAtEpochMs: Date.now() + 1 }));
    h.run('togglePause', {});
    await vi.advanceTimersByTimeAsync(0);
    expect(h.view().error).toBeNull();
    expect(h.timerCalls()).toBe(1);
    expect(h.view().paused).toBe(true);
  });

  it('an answer older than a snapshot that overtook it is ignored, so logged time does not come back', async () => {
    const h = ownerHarness();
    const t = Date.now();
    const sentAt = h.owner.snapshotMark();
    h.owner.applySnapshot(snapshot({ computedAtEpochMs: t + 10_000, items: [item(1, 0, 'paused')] }));
    expect(h.owner.applySnapshot(snapshot({ computedAtEpochMs: t, items: [item(1, 3_600, 'paused')] }), sentAt)).toBe(false);
    expect(h.view().requests[0].held).toBe(0);
  });

  it('an answer landing after sign-out is dropped', async () => {
    const h = ownerHarness({ manual: true });
    await started(h);
    h.run('togglePause', {});
    await vi.advanceTimersByTimeAsync(0);
    h.owner.setConnection('signedOut');
    h.pending[0].resolve(snapshot({ computedAtEpochMs: Date.now() + 1 }));
    await vi.advanceTimersByTimeAsync(0);
    expect(h.view().requests).toEqual([]);
    expect(h.view().connection).toBe('signedOut');
  });
});
