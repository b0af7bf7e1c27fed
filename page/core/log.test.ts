// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

type LogModule = typeof import('./log');

interface Invocation {
  cmd: string;
  args: Record<string, unknown>;
}

/** Loads the log functions afresh with `ipc` as the host's wire (none: a plain browser). */
async function loadLog(ipc?: { invoke: (cmd: string, args: Record<string, unknown>) => Promise<unknown> }): Promise<LogModule> {
  vi.resetModules();
  if (ipc) window.__CHRONODECK_IPC__ = ipc;
  else delete window.__CHRONODECK_IPC__;
  return import('./log');
}

function recordingIpc(answer: () => Promise<unknown> = async () => null) {
  const calls: Invocation[] = [];
  return {
    calls,
    ipc: {
      invoke: (cmd: string, args: Record<string, unknown>) => {
        calls.push({ cmd, args });
        return answer();
      },
    },
  };
}

beforeEach(() => {
  for (const level of ['info', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => undefined);
});

afterEach(() => {
  vi.restoreAllMocks();
  delete window.__CHRONODECK_IPC__;
});

describe('joinLogArgs', () => {
  it('joins texts, numbers, JSON and errors with single blanks', async () => {
    const { joinLogArgs } = await loadLog();
    const err = new Error('x');
    expect(joinLogArgs(['a', 3, { b: 1 }, err])).toBe(`a 3 {"b":1} x\n${err.stack}`);
  });

  it('gives an error without a stack its message alone', async () => {
    const { joinLogArgs } = await loadLog();
    const err = new Error('no stack');
    err.stack = undefined;
    expect(joinLogArgs([err])).toBe('no stack');
  });

  it('falls back to the string form where JSON has no text', async () => {
    const { joinLogArgs } = await loadLog();
    const circular: Record<string, unknown> = { name: 'loop' };
    circular.self = circular;
    expect(joinLogArgs([circular])).toBe('[object Object]');
    expect(joinLogArgs([undefined, 10n, null])).toBe('undefined 10 null');
  });

  it('never throws, even for a value without any string conversion', async () => {
    const { joinLogArgs } = await loadLog();
    const bare = Object.create(null) as Record<string, unknown>;
    bare.self = bare;
    expect(joinLogArgs(['v', bare])).toBe('v [object Object]');
  });
});

describe('forwarding to the native log', () => {
  it.each([
    ['info', 3],
    ['warn', 4],
    ['error', 5],
    ['debug', 3],
  ])('sends level %s as %i', async (level, number) => {
    const { calls, ipc } = recordingIpc();
    const { forwardLog } = await loadLog(ipc);
    await forwardLog(level, ['line', 7]);
    expect(calls).toHaveLength(1);
    expect(calls[0].cmd).toBe('plugin:log|log');
    expect(calls[0].args).toMatchObject({ level: number, message: 'line 7' });
    expect(typeof calls[0].args.location).toBe('string');
  });

  it('logWarn writes the values to the console and forwards one joined line at warn', async () => {
    const { calls, ipc } = recordingIpc();
    const { logWarn } = await loadLog(ipc);
    const err = new Error('x');
    logWarn('a', 3, { b: 1 }, err);
    expect(console.warn).toHaveBeenCalledWith('a', 3, { b: 1 }, err);
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0]).toMatchObject({
      cmd: 'plugin:log|log',
      args: { level: 4, message: `a 3 {"b":1} x\n${err.stack}` },
    });
  });

  it('logInfo and logError use their own console levels and native levels', async () => {
    const { calls, ipc } = recordingIpc();
    const { logInfo, logError } = await loadLog(ipc);
    logInfo('i');
    logError('e');
    expect(console.info).toHaveBeenCalledWith('i');
    expect(console.error).toHaveBeenCalledWith('e');
    await vi.waitFor(() => expect(calls).toHaveLength(2));
    expect(calls.map((c) => [c.args.level, c.args.message]).sort()).toEqual([
      [3, 'i'],
      [5, 'e'],
    ]);
  });

  it('swallows a refused command and a page outside the program', async () => {
    const { ipc } = recordingIpc(() => Promise.reject('invalid log level'));
    const inside = await loadLog(ipc);
    await expect(inside.forwardLog('error', ['x'])).resolves.toBeUndefined();
    expect(() => inside.logError('still fine')).not.toThrow();

    const outside = await loadLog();
    await expect(outside.forwardLog('warn', ['x'])).resolves.toBeUndefined();
    outside.logWarn('only the console');
    expect(console.warn).toHaveBeenCalledWith('only the console');
  });

  it('never throws when the console itself throws', async () => {
    const { calls, ipc } = recordingIpc();
    const { logError } = await loadLog(ipc);
    vi.mocked(console.error).mockImplementation(() => {
      throw new Error('console gone');
    });
    expect(() => logError('still forwarded')).not.toThrow();
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0].args.message).toBe('still forwarded');
  });
});
