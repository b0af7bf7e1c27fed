import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';
import { baseUrl, userAgentOf } from './build_settings';
import { settledStreamMs, startLiveEvents, type LiveEventClient, type LiveEventDeps } from './live_events';

const snapshot = {
  computedAtEpochMs: 1,
  runningSinceEpochMs: null,
  notMeasuringSinceEpochMs: null,
  paused: true,
  dayCapSeconds: null,
  items: [],
};

let silentTokens: Array<string | null>;
let refreshTokens: Array<string | null>;
let refreshCount: number;
let reports: string[];
let timers: unknown[];
let attached: boolean[];
let workLogChanges: number;
let tooLarge: number;
/** The jitter source: where in its window each back-off lands. */
let random: number;

function setUp(): void {
  fake.reset();
  fake.on('sse_open', () => null);
  fake.on('sse_close', () => null);
  silentTokens = [];
  refreshTokens = [];
  refreshCount = 0;
  reports = [];
  timers = [];
  attached = [];
  workLogChanges = 0;
  tooLarge = 0;
  random = 0.5;
}

/** The recording host, a scripted sign-in, Vitest's fake clock and timers, the test's jitter. */
function liveDeps(): LiveEventDeps {
  return {
    host: fake.module,
    signIn: {
      trySilent: async () => (silentTokens.length > 1 ? silentTokens.shift() : silentTokens[0]) ?? null,
      refreshSilent: async () => {
        refreshCount += 1;
        const token = refreshTokens.shift() ?? null;
        if (token !== null) silentTokens = [token];
        return token;
      },
    },
    userAgent: userAgentOf(fake.module.invoke),
    now: () => Date.now(),
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    random: () => random,
  };
}

async function start(tokens: Array<string | null> = ['tok-1'], deviceId = 'dev 1/ä'): Promise<LiveEventClient> {
  silentTokens = tokens;
  const client = await startLiveEvents(deviceId, {
    onTimer: (t) => timers.push(t),
    onWorkLogsChanged: () => (workLogChanges += 1),
    onConnection: (s) => reports.push(s),
    onDeviceAttached: (a) => attached.push(a),
    onEventTooLarge: () => (tooLarge += 1),
  }, liveDeps());
  await vi.advanceTimersByTimeAsync(0);
  return client;
}

const opens = () => fake.callsOf('sse_open');
const currentId = () => opens().at(-1)!.args.id as number;

function message(fields: Record<string, unknown>): void {
  fake.deliver('brix-sse', { id: currentId(), event: null, data: null, closed: false, status: null, error: null, ...fields });
}

async function endStream(fields: Record<string, unknown> = { error: 'read timed out' }): Promise<void> {
  message({ closed: true, ...fields });
  await vi.advanceTimersByTimeAsync(0);
}

beforeEach(() => {
  vi.useFakeTimers();
  setUp();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('opening', () => {
  it('opens stream 1 with the device in the URL and the bearer and User-Agent headers', async () => {
    await start();
    expect(opens()).toHaveLength(1);
    expect(opens()[0].args).toEqual({
      id: 1,
      url: `${baseUrl}/api/ext/v1/events?topics=timer,worklogs&device=dev%201%2F%C3%A4`,
      headers: { Authorization: 'Bearer tok-1', 'User-Agent': `Chronodeck/${__APP_VERSION__}` },
    });
  });

  it('signed out at start: one "signedOut", no stream, no retries', async () => {
    await start([null]);
    await vi.advanceTimersByTimeAsync(600_000);
    expect(reports).toEqual(['signedOut']);
    expect(opens()).toHaveLength(0);
  });

  it('a rejected sse_open goes offline and retries', async () => {
    random = 0;
    let fail = true;
    fake.on('sse_open', () => {
      if (fail) throw 'thread spawn failed';
      return null;
    });
    await start();
    expect(reports).toEqual(['offline']);
    fail = false;
    await vi.advanceTimersByTimeAsync(500);
    expect(opens()).toHaveLength(2);
  });
});

describe('back-off', () => {
  const windows = [1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000];

  it.each([
    ['lower', 0, (d: number) => d / 2],
    ['upper', 1 - 1e-9, (d: number) => d - 1], // timers count whole milliseconds
  ])('successive failures wait within the doubling windows (%s edge)', async (_edge, edge, wait) => {
    random = edge;
    await start();
    for (const [n, full] of windows.entries()) {
      await endStream();
      expect(reports.at(-1)).toBe('offline');
      await vi.advanceTimersByTimeAsync(Math.ceil(wait(full)) - 1);
      expect(opens()).toHaveLength(n + 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(opens()).toHaveLength(n + 2);
      expect(currentId()).toBe(n + 2);
    }
  });

  it('a stream that stays up after its ready resets the back-off', async () => {
    random = 0;
    await start();
    for (const wait of [500, 1000, 2000]) {
      await endStream();
      await vi.advanceTimersByTimeAsync(wait);
    }
    message({ event: 'ready', data: '{"denied":[],"device":{"attached":true,"reason":""}}' });
    expect(reports.at(-1)).toBe('online');
    expect(attached.at(-1)).toBe(true);
    await vi.advanceTimersByTimeAsync(settledStreamMs);
    const before = opens().length;
    await endStream();
    await vi.advanceTimersByTimeAsync(500);
    expect(opens()).toHaveLength(before + 1);
  });
});

describe('re-authentication', () => {
  it('a 401 close refreshes silently once and opens a new stream at once', async () => {
    await start();
    refreshTokens = ['tok-2'];
    await endStream({ status: 401 });
    expect(refreshCount).toBe(1);
    expect(opens()).toHaveLength(2);
    expect(opens()[1].args).toMatchObject({ id: 2, headers: { Authorization: 'Bearer tok-2' } });
    expect(attached).toEqual([false]);
    expect(reports).not.toContain('offline');
  });

  it('a 401 close whose refresh gives no token ends in "signedOut" with nothing more tried', async () => {
    await start();
    refreshTokens = [null];
    await endStream({ status: 401 });
    await vi.advanceTimersByTimeAsync(600_000);
    expect(reports).toEqual(['signedOut']);
    expect(opens()).toHaveLength(1);
    expect(fake.callsOf('sse_close').map((c) => c.args.id)).toContain(1);
  });

  it.each([
    ['401 closes', () => endStream({ status: 401 })],
    ['reauth events', async () => { message({ event: 'reauth' }); await vi.advanceTimersByTimeAsync(0); }],
  ])('repeated %s without a settled stream in between go through the back-off', async (_n, refuse) => {
    random = 0;
    await start();
    refreshTokens = ['tok-2', 'tok-3', 'tok-4'];
    await refuse();
    expect(opens()).toHaveLength(2);
    await refuse();
    expect(opens()).toHaveLength(2);
    expect(refreshCount).toBe(1);
    await vi.advanceTimersByTimeAsync(499);
    expect(opens()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(refreshCount).toBe(2);
    expect(opens()).toHaveLength(3);
    await refuse();
    await vi.advanceTimersByTimeAsync(999);
    expect(opens()).toHaveLength(3);
    await vi.advanceTimersByTimeAsync(1);
    expect(opens()).toHaveLength(4);

    // a ready alone does not end the back-off; a stream that stays up does
    refreshTokens = ['tok-5'];
    message({ event: 'ready' });
    await refuse();
    expect(opens()).toHaveLength(4);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(opens()).toHaveLength(5);
    message({ event: 'ready' });
    await vi.advanceTimersByTimeAsync(settledStreamMs);
    refreshTokens = ['tok-6'];
    await refuse();
    expect(opens()).toHaveLength(6);
  });
});

describe('a re-authentication waiting for its turn', () => {
  /** Stream 2 up after a served `reconnect`, then a `reauth` that must wait its back-off turn (500 ms at this jitter). */
  async function deferredReauth(): Promise<LiveEventClient> {
    random = 0;
    const client = await start();
    refreshTokens = ['tok-2'];
    message({ event: 'ready' });
    message({ event: 'reconnect' });
    await vi.advanceTimersByTimeAsync(0);
    expect(opens()).toHaveLength(2);
    message({ event: 'ready' });
    message({ event: 'reauth' });
    await vi.advanceTimersByTimeAsync(0);
    expect(refreshCount).toBe(0);
    return client;
  }

  it.each([
    ['ends', { error: null }],
    ['fails', { error: 'read timed out' }],
    ['is refused with 401', { status: 401 }],
  ])('survives a stream that then %s: the next stream opens with a new token at the turn already set', async (_n, end) => {
    await deferredReauth();
    await endStream(end);
    expect(reports.at(-1)).toBe('offline');
    await vi.advanceTimersByTimeAsync(499);
    expect(opens()).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(refreshCount).toBe(1);
    expect(opens()).toHaveLength(3);
    expect(opens()[2].args).toMatchObject({ headers: { Authorization: 'Bearer tok-2' } });
    message({ event: 'ready' });
    expect(reports.at(-1)).toBe('online');
  });

  it('is what a retry asked for meanwhile does, and what the retry button does', async () => {
    const client = await deferredReauth();
    message({ event: 'reconnect' });
    await vi.advanceTimersByTimeAsync(2_000);
    expect(refreshCount).toBe(1);
    expect(opens().slice(2).map((o) => (o.args.headers as Record<string, string>).Authorization)).toEqual(['Bearer tok-2']);

    refreshTokens = ['tok-3'];
    message({ event: 'ready' });
    message({ event: 'reauth' });
    await vi.advanceTimersByTimeAsync(0);
    expect(refreshCount).toBe(1);
    client.reconnect();
    await vi.advanceTimersByTimeAsync(0);
    expect(refreshCount).toBe(2);
    expect(opens().at(-1)!.args).toMatchObject({ headers: { Authorization: 'Bearer tok-3' } });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(refreshCount).toBe(2);
  });
});

describe('a server that asks again on every stream', () => {
  it.each(['reconnect', 'reauth'])('"%s" right after every ready opens a few streams in 30 s, not thousands', async (event) => {
    await start();
    refreshTokens = Array.from({ length: 10_000 }, (_, i) => `tok-${i + 2}`);
    fake.on('sse_open', () => {
      // The server greets every stream and at once asks for another.
      queueMicrotask(() => {
        message({ event: 'ready' });
        message({ event });
      });
      return null;
    });
    message({ event: 'ready' });
    message({ event });
    await vi.advanceTimersByTimeAsync(30_000);
    // 1 s, 2 s, 4 s, 8 s, 16 s of back-off at the most: a handful of openings.
    expect(opens().length).toBeLessThanOrEqual(8);
    expect(refreshCount).toBeLessThanOrEqual(8);
  });
});

describe('messages', () => {
  it('hands on timers and work-log changes; ignores a timer without data or with bad data', async () => {
    await start();
    message({ event: 'timer', data: JSON.stringify(snapshot) });
    message({ event: 'timer', data: null });
    message({ event: 'timer', data: '{not json' });
    message({ event: 'timer', data: '{"items":3}' });
    message({ event: 'worklogs.changed' });
    message({ event: 'something.else', data: 'x' });
    expect(timers).toHaveLength(1);
    expect(timers[0]).toMatchObject({ paused: true, items: [] });
    expect(workLogChanges).toBe(1);
    expect(JSON.stringify(vi.mocked(console.warn).mock.calls)).toContain('Neplatná data stopek z brixu:');
  });

  it.each([
    ['no data', null, false],
    ['data that is not JSON', '{oops', false],
    ['device attached', '{"denied":["worklogs"],"device":{"attached":true,"reason":""}}', true],
    ['device refused', '{"device":{"attached":false,"reason":"no-presence-scope"}}', false],
  ])('a ready with %s reports online and the attachment', async (_n, data, isAttached) => {
    await start();
    expect(() => message({ event: 'ready', data })).not.toThrow();
    expect(reports).toEqual(['online']);
    expect(attached).toEqual([isAttached]);
  });

  it('logs refused topics and a device that did not attach', async () => {
    await start();
    message({ event: 'ready', data: '{"denied":["worklogs"],"device":{"attached":false,"reason":"no-scope"}}' });
    const warned = vi.mocked(console.warn).mock.calls;
    expect(warned).toContainEqual(['brix odmítl témata živých událostí:', ['worklogs']]);
    expect(warned).toContainEqual(['Zařízení se do přítomnosti v brixu nezapojilo:', 'no-scope']);
  });

  it('ignores the final message of a replaced stream', async () => {
    await start();
    message({ event: 'reconnect' });
    await vi.advanceTimersByTimeAsync(0);
    expect(opens()).toHaveLength(2);
    fake.deliver('brix-sse', { id: 1, event: null, data: null, closed: true, status: null, error: 'stopped' });
    await vi.advanceTimersByTimeAsync(120_000);
    expect(reports).toEqual([]);
    expect(opens()).toHaveLength(2);
    expect(fake.callsOf('sse_close').map((c) => c.args.id)).toEqual([1]);
  });

  it('logs how a stream ended', async () => {
    await start();
    await endStream({ status: 503 });
    expect(vi.mocked(console.info).mock.calls).toContainEqual(['Spojení s brixem skončilo:', 503]);
  });
});

describe('a stream that ends on an event too large to read', () => {
  // As the native reader sends it (its tests hold the same text).
  const tooLong = 'event-too-large: event stream line longer than 1048576 bytes';

  // The kind decides, never the words after it, which the native side may reword.
  it.each([
    [tooLong, 1],
    ['event-too-large: event stream event longer than 10485760 bytes', 1],
    ['event-too-large: worded anew', 1],
    ['event stream line longer than 1048576 bytes', 0],
    ['not event-too-large: another kind', 0],
    ['event-too-large-not: another kind', 0],
    ['event stream read timed out: no data for 60000 ms', 0],
    ['stream did not contain valid UTF-8', 0],
    [null, 0],
  ])('ending with %j asks for the timer %i time(s)', async (error, asked) => {
    await start();
    await endStream({ error });
    expect(tooLarge).toBe(asked);
    expect(reports).toEqual(['offline']);
  });

  it('every time again, each at its back-off turn, and offline all along', async () => {
    random = 0;
    await start();
    for (const [n, wait] of [500, 1000, 2000, 4000].entries()) {
      message({ event: 'ready' });
      await endStream({ error: tooLong });
      expect(tooLarge).toBe(n + 1);
      await vi.advanceTimersByTimeAsync(wait - 1);
      expect(opens()).toHaveLength(n + 1);
      await vi.advanceTimersByTimeAsync(1);
      expect(opens()).toHaveLength(n + 2);
    }
    // The first stream was live until the snapshot; the greetings of the later ones change nothing.
    expect(reports).toEqual(['online', 'offline', 'offline', 'offline', 'offline']);
  });

  it.each([
    ['carries a timer', async () => message({ event: 'timer', data: JSON.stringify(snapshot) })],
    ['stays up until settled', () => vi.advanceTimersByTimeAsync(settledStreamMs)],
  ])('the stream after it is online once it %s', async (_n, prove) => {
    random = 0;
    await start();
    await endStream({ error: tooLong });
    await vi.advanceTimersByTimeAsync(500);
    message({ event: 'ready' });
    await vi.advanceTimersByTimeAsync(settledStreamMs - 1);
    expect(reports).toEqual(['offline']);
    await prove();
    expect(reports).toEqual(['offline', 'online']);
    // Proven once: the next stream is online at its greeting again.
    await endStream();
    await vi.advanceTimersByTimeAsync(60_000);
    message({ event: 'ready' });
    expect(reports).toEqual(['offline', 'online', 'offline', 'online']);
  });
});

describe('stop and reconnect', () => {
  it('stop closes the stream and shuts out its messages; reconnect opens a new one', async () => {
    random = 0;
    const client = await start();
    await endStream();
    client.stop();
    expect(reports.slice(-1)).toEqual(['signedOut']);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(opens()).toHaveLength(1);
    fake.deliver('brix-sse', { id: 1, event: 'ready', data: null, closed: false, status: null, error: null });
    expect(reports).not.toContain('online');

    client.reconnect();
    await vi.advanceTimersByTimeAsync(0);
    expect(opens()).toHaveLength(2);
    expect(currentId()).toBeGreaterThan(1);
  });
});
