import { describe, expect, it } from 'vitest';
import { createViewStore } from './view_store';
import { initialViewState, type ViewState } from './view_state';

function harness(opts: { insideFramework?: boolean; hidden?: boolean } = {}) {
  const sent: { event: string; payload: ViewState }[] = [];
  let hidden = opts.hidden ?? false;
  let failNext = false;
  const store = createViewStore({
    insideFramework: opts.insideFramework ?? true,
    emit: async (event, payload) => {
      if (failNext) {
        failNext = false;
        throw new Error('emit failed');
      }
      sent.push({ event, payload: payload as ViewState });
    },
    hidden: () => hidden,
  });
  return {
    store,
    sent,
    setHidden: (v: boolean) => void (hidden = v),
    failNextEmit: () => void (failNext = true),
  };
}

const withError = (error: string): ViewState => ({ ...initialViewState(), error });
const flushMicrotasks = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

describe('owner broadcasts', () => {
  it('sends one vx:state per task, carrying the last of three changes', async () => {
    const h = harness();
    h.store.set(withError('a'));
    h.store.set(withError('b'));
    h.store.set(withError('c'));
    expect(h.sent).toHaveLength(0);
    await flushMicrotasks();
    expect(h.sent).toHaveLength(1);
    expect(h.sent[0].event).toBe('vx:state');
    expect(h.sent[0].payload.error).toBe('c');
  });

  it('does not re-send an unchanged payload, but does on request and after a failed emission', async () => {
    const h = harness();
    h.store.set(withError('a'));
    await flushMicrotasks();
    h.store.set(withError('a'));
    await flushMicrotasks();
    expect(h.sent).toHaveLength(1);

    h.store.scheduleBroadcast(true);
    await flushMicrotasks();
    expect(h.sent).toHaveLength(2);

    h.failNextEmit();
    h.store.set(withError('b'));
    await flushMicrotasks();
    h.store.set(withError('b'));
    await flushMicrotasks();
    expect(h.sent.map((s) => s.payload.error)).toEqual(['a', 'a', 'b']);
  });

  it('notifies subscribers at once and sends nothing outside the program', async () => {
    const h = harness({ insideFramework: false });
    let calls = 0;
    const off = h.store.subscribe(() => (calls += 1));
    h.store.set(withError('x'));
    off();
    h.store.set(withError('y'));
    await flushMicrotasks();
    expect(calls).toBe(1);
    expect(h.sent).toHaveLength(0);
  });
});

describe('mirrors', () => {
  it('replace their state with each broadcast and skip identical payloads', () => {
    const h = harness();
    h.store.setRole('mirror');
    let calls = 0;
    h.store.subscribe(() => (calls += 1));
    expect(h.store.get().connection).toBe('connecting');
    h.store.receive(withError('a'));
    h.store.receive(withError('a'));
    expect(calls).toBe(1);
    expect(h.store.get().error).toBe('a');
    h.store.set(withError('local'));
    return flushMicrotasks().then(() => expect(h.sent).toHaveLength(0));
  });

  it('do not re-render while hidden and catch up when shown', () => {
    const h = harness({ hidden: true });
    h.store.setRole('mirror');
    let calls = 0;
    h.store.subscribe(() => (calls += 1));
    h.store.receive(withError('a'));
    h.store.receive(withError('b'));
    expect(calls).toBe(0);
    expect(h.store.get().error).toBe('b');
    h.store.visibilityChanged();
    expect(calls).toBe(0);
    h.setHidden(false);
    h.store.visibilityChanged();
    h.store.visibilityChanged();
    expect(calls).toBe(1);
  });

  it('ignore payloads that are not objects', () => {
    const h = harness();
    h.store.setRole('mirror');
    h.store.receive(null);
    h.store.receive('x');
    expect(h.store.get()).toEqual(initialViewState());
  });
});

describe('owner broadcasts as JSON text', () => {
  it('sends text that reads back as the whole state, and notices a new history', async () => {
    const texts: string[] = [];
    const store = createViewStore({
      insideFramework: true,
      emit: async () => undefined,
      emitJson: async (_event, text) => void texts.push(text),
      hidden: () => false,
    });
    const entry = { tno: 'T1', project: 'P', desc: 'D', task: null, logged: 60, completedDate: '2026-12-16', url: '', nodeId: 1 };
    const first: ViewState = { ...initialViewState(), history: [entry] };
    store.set(first);
    await flushMicrotasks();
    // Same history array, other fields changed.
    store.set({ ...first, error: 'x' });
    await flushMicrotasks();
    // A new history with the same length but another entry.
    store.set({ ...first, error: 'x', history: [{ ...entry, logged: 120 }] });
    await flushMicrotasks();
    expect(texts.map((t) => JSON.parse(t))).toEqual([
      first,
      { ...first, error: 'x' },
      { ...first, error: 'x', history: [{ ...entry, logged: 120 }] },
    ]);
  });

  it('lets mirrors compare the raw text instead of serializing again', () => {
    const h = harness();
    h.store.setRole('mirror');
    let renders = 0;
    h.store.subscribe(() => void renders++);
    const state = withError('a');
    h.store.receive(state, JSON.stringify(state));
    h.store.receive({ ...state }, JSON.stringify(state));
    expect(renders).toBe(1);
  });
});

describe('owner broadcasts when nobody follows', () => {
  it('pauses after a broadcast reached no window and resumes on a request', async () => {
    const texts: string[] = [];
    let reach = 0;
    const store = createViewStore({
      insideFramework: true,
      emit: async () => undefined,
      emitJson: async (_event, text) => {
        texts.push(text);
        return reach;
      },
      hidden: () => false,
    });
    store.set(withError('a'));
    await flushMicrotasks();
    store.set(withError('b'));
    await flushMicrotasks();
    expect(texts.map((t) => JSON.parse(t).error)).toEqual(['a']);
    // A mirror starts following and asks.
    reach = 1;
    store.scheduleBroadcast(true);
    await flushMicrotasks();
    store.set(withError('c'));
    await flushMicrotasks();
    expect(texts.map((t) => JSON.parse(t).error)).toEqual(['a', 'b', 'c']);
  });
});

describe('owner notifications', () => {
  it('notify the views only when the state changed, and keep the current object for an equal one', async () => {
    const h = harness();
    let calls = 0;
    h.store.subscribe(() => (calls += 1));
    const first = withError('a');
    h.store.set(first);
    h.store.set(withError('a'));
    expect(calls).toBe(1);
    expect(h.store.get()).toBe(first);
    h.store.set(withError('b'));
    expect(calls).toBe(2);
    await flushMicrotasks();
    expect(h.sent.map((s) => s.payload.error)).toEqual(['b']);
    // After a replacement without notification the next state is shown even when equal to the earlier one.
    h.store.reset(initialViewState());
    h.store.set(withError('b'));
    expect(calls).toBe(3);
  });
});
