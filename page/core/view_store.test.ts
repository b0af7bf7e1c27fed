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
  const entry = { tno: 'T1', project: 'P', desc: 'D', task: null, logged: 60, completedDate: '2026-12-16', url: '', nodeId: 1 };

  /** An owner sending text, and a mirror taking each text as the transport hands it over. */
  function ownerAndMirror() {
    const texts: string[] = [];
    const owner = createViewStore({
      insideFramework: true,
      emit: async () => undefined,
      emitJson: async (_event, text) => void texts.push(text),
      hidden: () => false,
    });
    let requests = 0;
    const mirror = createViewStore({ insideFramework: true, emit: async () => undefined, hidden: () => false, requestWhole: () => void requests++ });
    mirror.setRole('mirror');
    return { owner, mirror, texts, requests: () => requests };
  }

  it('carries the history only when it changed or a window asked, and the mirror always holds the whole state', async () => {
    const { owner, mirror, texts, requests } = ownerAndMirror();
    const first: ViewState = { ...initialViewState(), history: [entry] };
    const states = [
      first,
      { ...first, error: 'x' }, // same history array, another field
      { ...first, error: 'x', history: [{ ...entry, logged: 120 }] }, // a new history of the same length
      { ...first, error: 'y', history: [{ ...entry, logged: 120 }] },
    ];
    for (const state of states) {
      owner.set(state);
      await flushMicrotasks();
      mirror.receive(JSON.parse(texts[texts.length - 1]), texts[texts.length - 1]);
      expect(mirror.get()).toEqual(state);
    }
    expect(texts.map((t) => 'history' in JSON.parse(t))).toEqual([true, false, true, false]);
    // A window that starts following asks: the next broadcast carries the history again.
    owner.scheduleBroadcast(true);
    await flushMicrotasks();
    expect(JSON.parse(texts[4])).toEqual({ ...states[3], historyVersion: 2 });
    expect(requests()).toBe(0);
  });

  it('a mirror without the named history takes nothing and asks for the whole state', async () => {
    const { owner, mirror, texts, requests } = ownerAndMirror();
    owner.set({ ...initialViewState(), history: [entry] });
    await flushMicrotasks();
    owner.set({ ...initialViewState(), history: [entry], error: 'x' });
    await flushMicrotasks();
    // The mirror missed the broadcast with the history (it was not following then).
    expect(mirror.receive(JSON.parse(texts[1]), texts[1])).toBe(false);
    expect(mirror.get()).toEqual(initialViewState());
    expect(requests()).toBe(1);
    expect(mirror.receive(JSON.parse(texts[0]), texts[0])).toBe(true);
    expect(mirror.receive(JSON.parse(texts[1]), texts[1])).toBe(true);
    expect(mirror.get()).toEqual({ ...initialViewState(), history: [entry], error: 'x' });
  });

  it('sends the history again after a failed broadcast', async () => {
    let fail = false;
    const texts: string[] = [];
    const owner = createViewStore({
      insideFramework: true,
      emit: async () => undefined,
      emitJson: async (_event, text) => {
        if (fail) throw new Error('emit failed');
        texts.push(text);
      },
      hidden: () => false,
    });
    owner.set({ ...initialViewState(), history: [entry] });
    await flushMicrotasks();
    fail = true;
    owner.set({ ...initialViewState(), history: [entry], error: 'x' });
    await flushMicrotasks();
    fail = false;
    owner.set({ ...initialViewState(), history: [entry], error: 'y' });
    await flushMicrotasks();
    expect(texts.map((t) => 'history' in JSON.parse(t))).toEqual([true, true]);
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
