import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { submissionHoldMs } from './owner';
import { ownerHarness, snapshot } from './testing/owner_harness';
import { submittedItemIds } from './session_protocol';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2026-12-14T10:00:00+01:00'));
});
afterEach(() => vi.useRealTimers());

async function started(opts: { manual?: boolean } = {}) {
  const h = ownerHarness(opts);
  h.owner.applySnapshot(snapshot());
  await vi.advanceTimersByTimeAsync(0);
  return h;
}

describe('the owner before a time submission', () => {
  it('sends held-back edits at once, submitted items included, and waits for the server', async () => {
    const h = await started({ manual: true });
    h.run('setAbsolute', { id: '1', seconds: 40 });
    h.run('toggleDay', { id: '1', date: '2026-12-13' });
    h.run('setAbsolute', { id: '2', seconds: 90 });
    let ready = false;
    const begun = h.owner.beginSubmission([1], 2_000).then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(h.sent.map((c) => `${c.command} ${c.itemId}`)).toEqual(['set_held 1']);
    for (let i = 0; i < 3; i++) {
      expect(ready).toBe(false);
      h.pending.shift()!.resolve(snapshot());
      await vi.advanceTimersByTimeAsync(0);
    }
    await begun;
    expect(h.sent.map((c) => `${c.command} ${c.itemId}`)).toEqual(['set_held 1', 'set_days 1', 'set_held 2']);
  });

  it('drops edits of the submitted items made while it waited, and sends the others', async () => {
    const h = await started({ manual: true });
    h.run('setAbsolute', { id: '2', seconds: 90 });
    const begun = h.owner.beginSubmission([1], 2_000);
    await vi.advanceTimersByTimeAsync(0);
    h.run('setAbsolute', { id: '1', seconds: 10 });
    h.run('setAbsolute', { id: '2', seconds: 95 });
    h.pending.shift()!.resolve(snapshot());
    await begun;
    await vi.advanceTimersByTimeAsync(400);
    expect(h.sent.map((c) => `${c.command} ${c.itemId} ${c.seconds}`)).toEqual(['set_held 2 90', 'set_held 2 95']);
  });

  it('ignores edits of a submitted item until the submission ends, so none can restore logged time', async () => {
    const h = await started();
    await h.owner.beginSubmission([1], 2_000);
    h.run('setAbsolute', { id: '1', seconds: 500 });
    h.run('redistributePair', { idA: '1', idB: '2', heldA: 0, heldB: 300 });
    await vi.advanceTimersByTimeAsync(400);
    expect(h.view().requests[0].held).toBe(100);
    expect(h.sent).toEqual([{ command: 'set_held', itemId: 2, seconds: 300 }]);
    h.owner.endSubmission([1]);
    h.run('setAbsolute', { id: '1', seconds: 50 });
    await vi.advanceTimersByTimeAsync(400);
    expect(h.sent.at(-1)).toEqual({ command: 'set_held', itemId: 1, seconds: 50 });
  });

  it('stops ignoring the edits by itself when the end of the submission is never heard', async () => {
    const h = await started();
    await h.owner.beginSubmission([1], 2_000);
    await vi.advanceTimersByTimeAsync(submissionHoldMs);
    h.run('setAbsolute', { id: '1', seconds: 50 });
    await vi.advanceTimersByTimeAsync(400);
    expect(h.sent).toEqual([{ command: 'set_held', itemId: 1, seconds: 50 }]);
  });

  it('goes ahead after the wait bound when the server does not answer', async () => {
    const h = await started({ manual: true });
    h.run('setAbsolute', { id: '1', seconds: 40 });
    const begun = h.owner.beginSubmission([1], 2_000);
    await vi.advanceTimersByTimeAsync(2_000);
    await expect(begun).resolves.toBe(false);
  });
});

describe('item ids of a submission from another window', () => {
  it.each([
    [[1, 22], [1, 22]],
    [[], []],
    [['1'], null],
    [[1.5], null],
    ['1,2', null],
    [null, null],
    [undefined, null],
  ])('%j reads as %j', (value, expected) => {
    expect(submittedItemIds(value)).toEqual(expected);
  });
});
