import { describe, expect, it, vi } from 'vitest';
import { createUpdater, type UpdateDeps } from './update_check';

function deps(over: Partial<UpdateDeps> = {}, answers: Record<string, unknown[]> = {}) {
  const calls: Array<[string, unknown]> = [];
  const order: string[] = [];
  const d: UpdateDeps = {
    invoke: vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
      calls.push([cmd, args]);
      order.push(cmd);
      const queue = answers[cmd];
      const next = queue && queue.length > 0 ? queue.shift() : null;
      if (next instanceof Error || typeof next === 'string') throw next;
      return next;
    }),
    trySilent: vi.fn(async () => 'tok'),
    isBeta: false,
    flushPendingEdits: vi.fn(async () => {
      order.push('flush');
      return true;
    }),
    logWarn: vi.fn(),
    ...over,
  };
  return { d, calls, order };
}

const handle = (rid: number, version = '3.2.0') => ({ rid, version, currentVersion: '3.1.0' });

describe('fetchUpdate', () => {
  it('checks with the bearer header and the 15 s limit', async () => {
    const { d, calls } = deps({}, { 'plugin:updater|check': [handle(1)] });
    await expect(createUpdater(d).fetchUpdate()).resolves.toEqual(handle(1));
    expect(calls).toEqual([['plugin:updater|check', { headers: [['Authorization', 'Bearer tok']], timeout: 15000 }]]);
  });

  it('makes no check without a token', async () => {
    const { d, calls } = deps({ trySilent: async () => null });
    await expect(createUpdater(d).fetchUpdate()).resolves.toBeNull();
    expect(calls).toEqual([]);
  });
});

describe('checkForUpdate', () => {
  it.each([
    ['nothing newer (204)', null, null],
    ['an offer', handle(4, '3.3.0'), '3.3.0'],
  ])('%s', async (_name, answer, version) => {
    const { d } = deps({}, { 'plugin:updater|check': [answer] });
    const known = await createUpdater(d).checkForUpdate();
    expect(known?.version ?? null).toBe(version);
    expect(d.logWarn).not.toHaveBeenCalled();
  });

  it('never checks on the beta channel', async () => {
    const { d, calls } = deps({ isBeta: true });
    await expect(createUpdater(d).checkForUpdate()).resolves.toBeNull();
    expect(calls).toEqual([]);
    expect(d.trySilent).not.toHaveBeenCalled();
  });

  it('logs a failed check and answers null', async () => {
    const { d } = deps({}, { 'plugin:updater|check': ['operation timed out'] });
    await expect(createUpdater(d).checkForUpdate()).resolves.toBeNull();
    expect(d.logWarn).toHaveBeenCalledWith('Kontrola aktualizací selhala:', 'operation timed out');
  });
});

describe('installUpdate', () => {
  it('installs the fresh handle, sends held-back edits, then restarts', async () => {
    const { d, calls, order } = deps({}, { 'plugin:updater|check': [handle(1), handle(2)] });
    const known = await createUpdater(d).checkForUpdate();
    await known!.apply();
    expect(calls.filter(([c]) => c === 'plugin:updater|download_and_install')).toEqual([
      ['plugin:updater|download_and_install', { rid: 2 }],
    ]);
    expect(order.slice(-3)).toEqual(['plugin:updater|download_and_install', 'flush', 'plugin:process|restart']);
  });

  it.each([
    ['finds nothing', [null]],
    ['fails', ['offline']],
  ])('uses the known handle when the re-check %s', async (_name, recheck) => {
    const { d, calls } = deps({}, { 'plugin:updater|check': recheck });
    await createUpdater(d).installUpdate(handle(7));
    expect(calls.find(([c]) => c === 'plugin:updater|download_and_install')?.[1]).toEqual({ rid: 7 });
    if (recheck[0] === 'offline') {
      expect(d.logWarn).toHaveBeenCalledWith('Opětovná kontrola aktualizace před stažením selhala:', 'offline');
    }
  });

  it('fails with the facility text and neither flushes nor restarts', async () => {
    const { d, order } = deps(
      {},
      { 'plugin:updater|check': [null], 'plugin:updater|download_and_install': ['the update was signed with another key'] },
    );
    await expect(createUpdater(d).installUpdate(handle(1))).rejects.toBe('the update was signed with another key');
    expect(order).not.toContain('flush');
    expect(order).not.toContain('plugin:process|restart');
  });

  it('an abort closes the handle: the download stops and the program does not restart', async () => {
    const { d, calls, order } = deps({}, { 'plugin:updater|check': [handle(5)] });
    const controller = new AbortController();
    let finish: (v: unknown) => void = () => undefined;
    const invoke = d.invoke;
    d.invoke = vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
      if (cmd === 'plugin:updater|download_and_install') {
        order.push(cmd);
        return new Promise((resolve) => (finish = resolve));
      }
      return invoke(cmd, args);
    });
    const running = createUpdater(d).installUpdate(handle(1), controller.signal);
    await vi.waitFor(() => expect(order).toContain('plugin:updater|download_and_install'));
    controller.abort();
    expect(calls).toContainEqual(['plugin:resources|close', { rid: 5 }]);
    finish(null);
    await running;
    expect(order).not.toContain('flush');
    expect(order).not.toContain('plugin:process|restart');
  });

  it('an abort during the re-check downloads nothing', async () => {
    const { d, order } = deps({}, { 'plugin:updater|check': [handle(5)] });
    const controller = new AbortController();
    controller.abort();
    await createUpdater(d).installUpdate(handle(1), controller.signal);
    expect(order).toEqual(['plugin:updater|check']);
  });
});
