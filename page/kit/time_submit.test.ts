import { describe, expect, it, vi } from 'vitest';
import { BrixError } from '../core/brix_errors';
import type { SubmitEntry } from '../core/brix_api_types';
import type { TimerSnapshot } from '../core/timer_types';
import { createTimeSubmitter, type TimeSubmitDeps, type TimeSubmitState } from './time_submit';

const timer = { computedAtEpochMs: 1 } as TimerSnapshot;
const entry = (itemId: number, seconds = 60): SubmitEntry => ({ itemId, seconds, finish: false });

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A submitter whose every outside call is recorded in one ordered log. */
function harness(submit: TimeSubmitDeps['submit'] = async () => ({ timer })) {
  const log: string[] = [];
  const states: TimeSubmitState[] = [];
  const deps: TimeSubmitDeps = {
    submit: vi.fn(async (entries: SubmitEntry[]) => {
      log.push(`submit ${entries.map((e) => e.itemId).join(',')}`);
      return submit(entries);
    }),
    applyTimer: () => void log.push('applyTimer'),
    beginSubmission: async (ids) => void log.push(`begin ${ids.join(',')}`),
    endSubmission: (ids) => void log.push(`end ${ids.join(',')}`),
    showError: (message) => void log.push(`showError ${message}`),
    onChange: (state) => void states.push(state),
  };
  const submitter = createTimeSubmitter(deps);
  const step = (name: string) => () => void log.push(name);
  return { submitter, log, states, deps, step };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('a time submission', () => {
  it('settles the owner first, applies the answer, ends the hold, then runs the after step and closes', async () => {
    const h = harness();
    expect(h.submitter.run([entry(1), entry(2)], h.step('after'), h.step('close'))).toBe(true);
    expect(h.submitter.state()).toEqual({ sending: true, error: null });
    await settle();
    expect(h.log).toEqual(['begin 1,2', 'submit 1,2', 'applyTimer', 'end 1,2', 'after', 'close']);
    expect(h.submitter.state()).toEqual({ sending: false, error: null });
  });

  it('with no entries sends nothing but still runs the after step and closes', async () => {
    const h = harness();
    h.submitter.run([], h.step('after'), h.step('close'));
    await settle();
    expect(h.log).toEqual(['after', 'close']);
  });

  it('refuses a second run while the first is on its way, and accepts one afterwards', async () => {
    const answer = deferred<{ timer: TimerSnapshot }>();
    const h = harness(() => answer.promise);
    expect(h.submitter.run([entry(1)], undefined, h.step('close'))).toBe(true);
    expect(h.submitter.run([entry(1)], undefined, h.step('close'))).toBe(false);
    await settle();
    expect(h.submitter.run([entry(1)])).toBe(false);
    answer.resolve({ timer });
    await settle();
    expect(h.deps.submit).toHaveBeenCalledTimes(1);
    expect(h.submitter.run([entry(1)])).toBe(true);
  });

  it.each([
    ['a server error keeps its text', new BrixError('Položka už ve stopkách není.', 404), 'Položka už ve stopkách není.'],
    ['a plain error keeps its text', new Error('spojení selhalo'), 'spojení selhalo'],
    ['a rejection that is no error object', 'boom', 'Odeslání selhalo.'],
  ])('that fails (%s) stays open with the error and can be run again', async (_case, failure, text) => {
    const h = harness(async () => {
      throw failure;
    });
    h.submitter.run([entry(1)], h.step('after'), h.step('close'));
    await settle();
    expect(h.log).toEqual(['begin 1', 'submit 1', 'end 1']);
    expect(h.submitter.state()).toEqual({ sending: false, error: text });
    expect(h.submitter.run([entry(1)])).toBe(true);
    expect(h.submitter.state()).toEqual({ sending: true, error: null });
  });

  it('fails when the after step fails, without closing', async () => {
    const h = harness();
    h.submitter.run(
      [],
      () => {
        throw new Error('krok selhal');
      },
      h.step('close'),
    );
    await settle();
    expect(h.log).toEqual([]);
    expect(h.submitter.state().error).toBe('krok selhal');
  });
});

describe('a dialog closed while its submission runs', () => {
  it('still gets its timer applied and its after step run, but is not closed again', async () => {
    const answer = deferred<{ timer: TimerSnapshot }>();
    const h = harness(() => answer.promise);
    h.submitter.run([entry(3)], h.step('after'), h.step('close'));
    await settle();
    h.submitter.detach();
    const changes = h.states.length;
    answer.resolve({ timer });
    await settle();
    expect(h.log).toEqual(['begin 3', 'submit 3', 'applyTimer', 'end 3', 'after']);
    expect(h.states.length).toBe(changes);
  });

  it('hands a later failure to the owner error instead of losing it', async () => {
    const answer = deferred<{ timer: TimerSnapshot }>();
    const h = harness(() => answer.promise);
    h.submitter.run([entry(3)], h.step('after'), h.step('close'));
    await settle();
    h.submitter.detach();
    answer.reject(new BrixError('Server je přetížený.', 503));
    await settle();
    expect(h.log).toEqual(['begin 3', 'submit 3', 'end 3', 'showError Server je přetížený.']);
  });
});
