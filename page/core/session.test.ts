import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialViewState } from './view_state';

const bus = vi.hoisted(() => {
  const handlers = new Map<string, ((payload: unknown) => void)[]>();
  return {
    handlers,
    order: [] as string[],
    invoked: [] as string[],
    emitted: [] as { event: string; payload: unknown }[],
    live: { reconnect: vi.fn(), stop: vi.fn() },
    liveHandlers: null as null | Record<string, (v?: unknown) => void>,
    api: {
      timer: vi.fn(),
      workLogs: vi.fn(async () => ({ items: [] })),
      reportDevicePresence: vi.fn(async () => undefined),
    },
    request: vi.fn(async () => null as unknown),
    deliver(event: string, payload: unknown) {
      for (const h of handlers.get(event) ?? []) h(payload);
    },
  };
});

vi.mock('../platform', () => ({
  insideFramework: true,
  invoke: vi.fn(async (cmd: string) => void bus.invoked.push(cmd)),
  listen: vi.fn(async (event: string, handler: (payload: unknown) => void) => {
    bus.order.push(event);
    bus.handlers.set(event, [...(bus.handlers.get(event) ?? []), handler]);
    return () => undefined;
  }),
  emit: vi.fn(async (event: string, payload: unknown) => void bus.emitted.push({ event, payload })),
  emitJson: vi.fn(async (event: string, payloadJson: string) => void bus.emitted.push({ event, payload: JSON.parse(payloadJson) })),
}));
vi.mock('./live_events', () => ({
  startLiveEvents: vi.fn(async (deviceId: string, handlers: Record<string, (v?: unknown) => void>) => {
    bus.order.push(`live:${deviceId}`);
    bus.liveHandlers = handlers;
    return bus.live;
  }),
}));
vi.mock('./brix_api', () => ({ brixApi: bus.api, commandBody: (c: object) => ({ ...c, timeZone: 'Europe/Prague' }) }));
vi.mock('./auth', () => ({ auth: { currentUser: () => ({ id: 1 }), logout: vi.fn(async () => undefined) } }));
vi.mock('./owner_calls', () => ({ ownerCall: (...args: unknown[]) => bus.request(...(args as [])) }));
vi.mock('./log', () => ({ logWarn: vi.fn(), logInfo: vi.fn(), logError: vi.fn() }));
vi.mock('./settings', () => ({ idleThresholdSeconds: () => 1_200 }));

beforeEach(() => {
  vi.useFakeTimers();
  vi.resetModules();
  bus.handlers.clear();
  bus.order.length = 0;
  bus.invoked.length = 0;
  bus.emitted.length = 0;
  const data = new Map<string, string>([['brix_device_id', 'dev-42']]);
  vi.stubGlobal('localStorage', { getItem: (k: string) => data.get(k) ?? null, setItem: (k: string, v: string) => data.set(k, v) });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** A timer with one paused item, as the server sends it. */
const oneItemSnapshot = () => ({
  computedAtEpochMs: Date.now(), runningSinceEpochMs: null, notMeasuringSinceEpochMs: null, awaySinceEpochMs: null,
  paused: false, dayCapSeconds: null, idle: null, away: null, pause: null,
  items: [{ id: 1, status: 'paused', seconds: 10, loggedSeconds: 0, days: null, solved: false,
    node: { id: 5, key: 'T5', name: null, url: 'u' }, requirement: { projectName: null, name: 'r' } }],
});

const stateEvents = () => bus.emitted.filter((e) => e.event === 'vx:state');

describe('owner start', () => {
  it('importing does nothing: no listener, no action table, no live client before the start', async () => {
    const { flushPendingEdits } = await import('./session');
    const actions = await import('./actions');
    actions.dispatchAction('showError', { message: 'Pozor' });
    await vi.advanceTimersByTimeAsync(1_000);
    expect(bus.order).toEqual([]);
    expect(bus.emitted).toEqual([]);
    await expect(flushPendingEdits()).resolves.toBe(true);
  });

  it('registers its listeners in order, then the live client with the device id, then recomputes each second', async () => {
    const { startSession } = await import('./session');
    await startSession('owner');
    expect(bus.order.slice(0, 6)).toEqual([
      'vx:action',
      'vx:request',
      'idle-secs',
      'away-secs',
      'vx:brix-connect',
      'vx:brix-signout',
    ]);
    expect(bus.order.at(-1)).toBe('live:dev-42');
    await vi.advanceTimersByTimeAsync(0);
    expect(stateEvents()).toHaveLength(1);
    bus.liveHandlers!.onConnection('online');
    await vi.advanceTimersByTimeAsync(0);
    expect(stateEvents().at(-1)!.payload).toMatchObject({ connection: 'online' });
    expect(bus.api.workLogs).toHaveBeenCalledTimes(1);
  });

  it('a stream that ended on a timer too large to read: offline, and the timer comes through the API', async () => {
    const { startSession } = await import('./session');
    await startSession('owner');
    bus.api.timer.mockResolvedValue(oneItemSnapshot());
    bus.liveHandlers!.onConnection('offline');
    bus.liveHandlers!.onEventTooLarge();
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.api.timer).toHaveBeenCalledTimes(1);
    expect(stateEvents().at(-1)!.payload).toMatchObject({ connection: 'offline', requests: [{ id: '1', tno: 'T5' }] });
  });

  it('answers vx:request even when nothing changed, and runs vx:action', async () => {
    const { startSession } = await import('./session');
    await startSession('owner');
    await vi.advanceTimersByTimeAsync(0);
    const before = stateEvents().length;
    bus.deliver('vx:request', {});
    await vi.advanceTimersByTimeAsync(0);
    expect(stateEvents()).toHaveLength(before + 1);
    bus.deliver('vx:action', { name: 'showError', args: { message: 'Pozor' } });
    await vi.advanceTimersByTimeAsync(0);
    expect(stateEvents().at(-1)!.payload).toMatchObject({ error: 'Pozor' });
    bus.deliver('vx:brix-signout', {});
    expect(bus.live.stop).toHaveBeenCalled();
  });

  it('answers vx:request with the state as of the request, not as of the last second', async () => {
    const { startSession } = await import('./session');
    await startSession('owner');
    await vi.advanceTimersByTimeAsync(500);
    const paused = oneItemSnapshot();
    const snap = { ...paused, runningSinceEpochMs: Date.now(), items: [{ ...paused.items[0]!, status: 'active' }] };
    bus.liveHandlers!.onTimer(snap);
    // The last recompute of the interval (at 2 s) counted 1.5 s since the snapshot.
    await vi.advanceTimersByTimeAsync(1_500 + 700);
    const held = () => (stateEvents().at(-1)!.payload as { requests: { held: number }[] }).requests[0]!.held;
    expect(held()).toBe(11);
    bus.deliver('vx:request', {});
    await vi.advanceTimersByTimeAsync(0);
    expect(held()).toBe(12);
  });
});

describe('quitting', () => {
  it('the owner sends held-back edits at once when a window about to quit asks', async () => {
    const { startSession } = await import('./session');
    await startSession('owner');
    const snap = oneItemSnapshot();
    bus.liveHandlers!.onTimer(snap);
    bus.request.mockResolvedValue(snap);
    bus.deliver('vx:action', { name: 'setAbsolute', args: { id: '1', seconds: 60 } });
    bus.deliver('vx:flush-edits', { token: 'q1' });
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.request).toHaveBeenCalledWith('brix.request', 'POST', '/api/ext/v1/me/timer/commands', {
      body: { command: 'set_held', itemId: 1, seconds: 60, timeZone: 'Europe/Prague' },
    });
    expect(bus.emitted).toContainEqual({ event: 'vx:edits-flushed', payload: { token: 'q1' } });
  });
});

describe('quitting from the tray', () => {
  it('sends the held-back edit first and only then quits the program', async () => {
    const { startSession } = await import('./session');
    await startSession('owner');
    const snap = oneItemSnapshot();
    bus.liveHandlers!.onTimer(snap);
    let answer!: (value: unknown) => void;
    bus.request.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    bus.deliver('vx:action', { name: 'setAbsolute', args: { id: '1', seconds: 60 } });
    bus.deliver('quit-requested', null);
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.request).toHaveBeenCalledWith('brix.request', 'POST', '/api/ext/v1/me/timer/commands', {
      body: { command: 'set_held', itemId: 1, seconds: 60, timeZone: 'Europe/Prague' },
    });
    expect(bus.invoked).not.toContain('quit_app');
    answer(snap);
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.invoked).toContain('quit_app');
  });

  it('quits after its bounded wait when the server does not answer', async () => {
    const { startSession } = await import('./session');
    await startSession('owner');
    bus.liveHandlers!.onTimer(oneItemSnapshot());
    bus.request.mockImplementation(() => new Promise(() => undefined));
    bus.deliver('vx:action', { name: 'setAbsolute', args: { id: '1', seconds: 60 } });
    bus.deliver('quit-requested', null);
    await vi.advanceTimersByTimeAsync(1_999);
    expect(bus.invoked).not.toContain('quit_app');
    await vi.advanceTimersByTimeAsync(1);
    expect(bus.invoked).toContain('quit_app');
  });
});

describe('mirror start', () => {
  it('asks for the state until the first broadcast and forwards actions with empty args', async () => {
    const { startSession } = await import('./session');
    const actions = await import('./actions');
    const store = await import('./store');
    store.subscribeViewState(() => undefined); // a view reads the state
    await startSession('mirror');
    const requests = () => bus.emitted.filter((e) => e.event === 'vx:request').length;
    expect(requests()).toBe(1);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(requests()).toBe(2);
    bus.deliver('vx:state', { ...initialViewState(), connection: 'online' });
    await vi.advanceTimersByTimeAsync(3_000);
    expect(requests()).toBe(2);
    expect(store.getViewState().connection).toBe('online');
    actions.togglePause();
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.emitted.at(-1)).toEqual({ event: 'vx:action', payload: { name: 'togglePause', args: {} } });
  });
});

/** Makes `listen` keep one handler per event and record each unlisten. */
async function recordUnlisten() {
  const platform = await import('../platform');
  const unlistened = vi.fn();
  vi.mocked(platform.listen).mockImplementation(async (event: string, handler: (payload: unknown) => void) => {
    bus.handlers.set(event, [handler]);
    return () => {
      unlistened(event);
      bus.handlers.delete(event);
    };
  });
  return unlistened;
}

describe('mirror visibility', () => {
  it('follows the state only while shown and read by a view, and asks for a fresh one when it starts', async () => {
    const listeners: (() => void)[] = [];
    const doc = { hidden: true, addEventListener: (_: string, cb: () => void) => listeners.push(cb) };
    vi.stubGlobal('document', doc);
    const unlistened = await recordUnlisten();
    const { startSession } = await import('./session');
    const store = await import('./store');
    const stopReading = store.subscribeViewState(() => undefined);
    await startSession('mirror');
    const requests = () => bus.emitted.filter((e) => e.event === 'vx:request').length;
    // Started hidden: no subscription, no request.
    expect(bus.handlers.has('vx:state')).toBe(false);
    expect(requests()).toBe(0);

    doc.hidden = false;
    listeners.forEach((cb) => cb());
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.handlers.has('vx:state')).toBe(true);
    expect(requests()).toBe(1);

    // Shown but no view reads the state any more (like the hotspot): no delivery.
    stopReading();
    expect(bus.handlers.has('vx:state')).toBe(false);
    store.subscribeViewState(() => undefined);
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.handlers.has('vx:state')).toBe(true);
    expect(requests()).toBe(2);

    doc.hidden = true;
    listeners.forEach((cb) => cb());
    expect(unlistened).toHaveBeenCalledWith('vx:state');
    expect(bus.handlers.has('vx:state')).toBe(false);
    // No requests while hidden, even without a first state.
    await vi.advanceTimersByTimeAsync(5_000);
    expect(requests()).toBe(2);
  });
});

describe('refreshing a hidden mirror', () => {
  it('asks the owner once and takes the state that answers, then stops listening', async () => {
    vi.stubGlobal('document', { hidden: true, addEventListener: () => undefined });
    const unlistened = await recordUnlisten();
    const { startSession, refreshViewState } = await import('./session');
    const store = await import('./store');
    await startSession('mirror');
    const refreshed = refreshViewState();
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.emitted.filter((e) => e.event === 'vx:request')).toHaveLength(1);
    bus.deliver('vx:state', { ...initialViewState(), connection: 'online' });
    await refreshed;
    expect(store.getViewState().connection).toBe('online');
    expect(unlistened).toHaveBeenCalledWith('vx:state');
  });

  it('removes its listener when the wait ends before listening has begun', async () => {
    const platform = await import('../platform');
    const { startSession, refreshViewState } = await import('./session');
    await startSession('mirror');
    const unlistened = vi.fn();
    vi.mocked(platform.listen).mockImplementation(
      (event: string) => new Promise((resolve) => setTimeout(() => resolve(() => unlistened(event)), 1_000)),
    );
    const refreshed = refreshViewState(200);
    await vi.advanceTimersByTimeAsync(200);
    await refreshed;
    await vi.advanceTimersByTimeAsync(1_000);
    expect(unlistened).toHaveBeenCalledWith('vx:state');
    expect(bus.emitted.filter((e) => e.event === 'vx:request')).toHaveLength(0);
  });

  it('gives up after the wait when no owner answers', async () => {
    const { startSession, refreshViewState } = await import('./session');
    await startSession('mirror');
    const refreshed = refreshViewState(500);
    await vi.advanceTimersByTimeAsync(500);
    await expect(refreshed).resolves.toBeUndefined();
  });
});
