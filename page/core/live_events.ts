// Live events from brix: the page's side of the server-sent-events stream that
// the native reader holds. Interprets the messages, reports the connection and
// reconnects with jittered, doubling back-off. Runs in the owner window only.
import { pageHost, type PageHost } from '../platform';
import { auth } from './auth';
import { baseUrl, userAgent } from './build_settings';
import { logInfo, logWarn } from './log';
import { parseTimerSnapshot } from './timer_parse';
import type { TimerSnapshot } from './timer_types';
import { isObject } from './values';

export type LiveConnectionState = 'online' | 'offline' | 'signedOut';

export interface LiveEventHandlers {
  onTimer(timer: TimerSnapshot): void;
  onWorkLogsChanged(): void;
  onConnection(state: LiveConnectionState): void;
  onDeviceAttached(attached: boolean): void;
  /**
   * The stream ended on an event too large to read, most likely a timer
   * snapshot: it never arrives this way, so the timer must be fetched.
   */
  onEventTooLarge?(): void;
}

export interface LiveEventClient {
  reconnect(): void;
  stop(): void;
}

export interface ReadyInfo {
  denied: string[];
  device: { attached: boolean; reason: string } | null;
}

/** What the live-event client takes from its page. */
export interface LiveEventDeps {
  /** The native stream commands and the events they report on. */
  host: Pick<PageHost, 'invoke' | 'listen'>;
  /** This window's tokens; null means signed out. */
  signIn: { trySilent(): Promise<string | null>; refreshSilent(): Promise<string | null> };
  userAgent: () => Promise<string>;
  /** Milliseconds since the epoch. */
  now: () => number;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
  /** A number in [0, 1): where in its window the back-off lands. */
  random: () => number;
}

/** The page's own host, sign-in, clock, timers and random source. */
export function pageLiveEventDeps(): LiveEventDeps {
  return {
    host: pageHost,
    signIn: { trySilent: () => auth.trySilent(), refreshSilent: () => auth.refreshSilent() },
    userAgent,
    now: () => Date.now(),
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    random: () => Math.random(),
  };
}

const maxRetryDelayMs = 60_000;
/**
 * How long a stream must stay up after its `ready` before the back-off starts
 * afresh: a server that ends or re-asks every stream at once waits its turn.
 */
export const settledStreamMs = 10_000;

export function liveEventsUrl(deviceId: string): string {
  return `${baseUrl}/api/ext/v1/events?topics=timer,worklogs&device=${encodeURIComponent(deviceId)}`;
}

/**
 * The kind that begins the native reader's error text when a line or an event
 * is past its bounds and the stream cannot carry it ("event-too-large: event
 * stream line longer than 1048576 bytes"). The words after it are for a
 * person and may change; this name changes only together with the reader's
 * (kEventTooLargeKind in src/brix_http/event_stream_parser.h).
 */
const eventTooLargeKind = 'event-too-large';

export function endedOnTooLargeEvent(error: unknown): boolean {
  return typeof error === 'string' && error.startsWith(`${eventTooLargeKind}:`);
}

/** Back-off before the next opening after `retryCount` failures: the full window, before jitter. */
export function retryDelayMs(retryCount: number): number {
  return Math.min(maxRetryDelayMs, 1000 * 2 ** retryCount);
}

/** Reads the data of `ready`; throws for data that is not a JSON object. */
export function readReadyInfo(data: string | null): ReadyInfo {
  if (data === null) return { denied: [], device: null };
  const parsed: unknown = JSON.parse(data);
  if (!isObject(parsed)) throw new Error('data události ready nejsou objekt');
  const denied = Array.isArray(parsed.denied) ? parsed.denied.filter((t): t is string => typeof t === 'string') : [];
  const d = parsed.device;
  const device = isObject(d) ? { attached: d.attached === true, reason: String(d.reason ?? '') } : null;
  return { denied, device };
}

interface LiveEventMessage {
  id: unknown;
  event: unknown;
  data: unknown;
  closed: unknown;
  status: unknown;
  error: unknown;
}

/** Starts listening to the native stream events, opens the first stream and returns the client. */
export async function startLiveEvents(
  deviceId: string,
  handlers: LiveEventHandlers,
  deps: LiveEventDeps = pageLiveEventDeps(),
): Promise<LiveEventClient> {
  const { host, signIn } = deps;
  const url = liveEventsUrl(deviceId);
  let currentId = 0;
  let retryCount = 0;
  let retryTimer: unknown = null;
  // What the pending retry will run; a re-authentication waiting there must
  // not turn into a plain opening, which would only meet the refused token again.
  let retryAction: (() => Promise<void>) | null = null;
  let stopped = false;
  // The server may ask for a new stream or a new token once at once; asked
  // again before a stream has settled, it waits for the back-off, so a server
  // that asks on every stream is not hammered.
  let askedSinceSettled = false;
  let readyAt: number | null = null;
  // After a stream ended on an event too large to read, the next one counts as
  // live only once it has carried a timer or stayed up until settled: the
  // server greets each stream and then sends the very snapshot that ended the
  // last one, and the user should not see the connection come and go with it.
  let liveUnproven = false;
  let proofTimer: unknown = null;

  function cancelProof(): void {
    if (proofTimer !== null) deps.clearTimeout(proofTimer);
    proofTimer = null;
  }

  function provenLive(): void {
    cancelProof();
    liveUnproven = false;
    handlers.onConnection('online');
  }

  function awaitProof(): void {
    cancelProof();
    const id = currentId;
    proofTimer = deps.setTimeout(() => {
      proofTimer = null;
      if (id === currentId && !stopped) provenLive();
    }, settledStreamMs);
  }

  /** Starts the back-off afresh when the current stream stayed up long enough. */
  function noteStreamEnd(): void {
    if (readyAt !== null && deps.now() - readyAt >= settledStreamMs) {
      retryCount = 0;
      askedSinceSettled = false;
    }
    readyAt = null;
  }

  function cancelRetry(): void {
    if (retryTimer !== null) deps.clearTimeout(retryTimer);
    retryTimer = null;
    retryAction = null;
  }

  const reauthWaiting = (): boolean => retryAction === reauthenticate;

  function closeCurrent(): void {
    if (currentId > 0) void host.invoke('sse_close', { id: currentId }).catch(() => undefined);
  }

  function scheduleRetry(then: () => Promise<void> = open): void {
    if (stopped) return;
    const action = reauthWaiting() ? reauthenticate : then;
    cancelRetry();
    const delay = retryDelayMs(retryCount);
    retryCount += 1;
    retryAction = action;
    retryTimer = deps.setTimeout(() => {
      retryTimer = null;
      retryAction = null;
      void action();
    }, delay / 2 + deps.random() * (delay / 2));
  }

  async function open(): Promise<void> {
    cancelRetry();
    cancelProof();
    closeCurrent();
    const id = ++currentId;
    stopped = false;
    readyAt = null;
    let token: string | null;
    let agent: string;
    try {
      token = await signIn.trySilent();
      agent = await deps.userAgent();
    } catch (error) {
      if (id !== currentId) return;
      logWarn('Připojení k brixu: obnova přihlášení selhala:', error);
      handlers.onConnection('offline');
      scheduleRetry();
      return;
    }
    if (id !== currentId) return;
    if (!token) {
      handlers.onConnection('signedOut');
      return;
    }
    try {
      await host.invoke('sse_open', { id, url, headers: { Authorization: `Bearer ${token}`, 'User-Agent': agent } });
    } catch (error) {
      if (id !== currentId) return;
      logWarn('Připojení k brixu selhalo:', error);
      handlers.onConnection('offline');
      scheduleRetry();
    }
  }

  async function reauthenticate(): Promise<void> {
    cancelRetry();
    const id = currentId;
    let token: string | null | undefined;
    try {
      token = await signIn.refreshSilent();
    } catch (error) {
      logWarn('Obnova přihlášení k brixu selhala:', error);
      token = undefined;
    }
    // stop() or a newer opening took over meanwhile
    if (id !== currentId || stopped) return;
    if (token === null || token === '') {
      closeCurrent();
      currentId += 1;
      handlers.onConnection('signedOut');
      return;
    }
    await open();
  }

  /** The server asked for a new stream or a new token. */
  function serverAsked(then: () => Promise<void>, streamEnded: boolean): void {
    noteStreamEnd();
    if (!askedSinceSettled) {
      askedSinceSettled = true;
      void then();
      return;
    }
    if (streamEnded) handlers.onConnection('offline');
    scheduleRetry(then);
  }

  function handleReady(data: string | null): void {
    readyAt = deps.now();
    let info: ReadyInfo;
    try {
      info = readReadyInfo(data);
    } catch (error) {
      // The stream is up all the same; only what the server told about it is lost.
      logWarn('Neplatná data události ready z brixu:', error instanceof Error ? error.message : error);
      info = { denied: [], device: null };
    }
    if (info.denied.length > 0) logWarn('brix odmítl témata živých událostí:', info.denied);
    if (info.device && !info.device.attached) {
      logWarn('Zařízení se do přítomnosti v brixu nezapojilo:', info.device.reason);
    }
    if (liveUnproven) awaitProof();
    else handlers.onConnection('online');
    handlers.onDeviceAttached(info.device?.attached ?? false);
  }

  function handleTimer(data: string | null): void {
    if (data === null) return;
    let timer: TimerSnapshot;
    try {
      timer = parseTimerSnapshot(JSON.parse(data));
    } catch (error) {
      logWarn('Neplatná data stopek z brixu:', error instanceof Error ? error.message : error);
      return;
    }
    if (proofTimer !== null) provenLive();
    handlers.onTimer(timer);
  }

  function handleMessage(payload: unknown): void {
    if (!isObject(payload)) return;
    const message = payload as unknown as LiveEventMessage;
    if (stopped || message.id !== currentId) return;
    const data = typeof message.data === 'string' ? message.data : null;
    if (message.closed === true) {
      cancelProof();
      handlers.onDeviceAttached(false);
      if (message.status === 401 && !reauthWaiting()) {
        serverAsked(reauthenticate, true);
        return;
      }
      noteStreamEnd();
      if (message.status != null || message.error != null) {
        logInfo('Spojení s brixem skončilo:', message.status ?? message.error);
      }
      handlers.onConnection('offline');
      if (endedOnTooLargeEvent(message.error)) {
        liveUnproven = true;
        handlers.onEventTooLarge?.();
      }
      // A re-authentication already waiting opens the next stream at its turn.
      if (!reauthWaiting()) scheduleRetry();
      return;
    }
    switch (message.event) {
      case 'ready':
        handleReady(data);
        break;
      case 'timer':
        handleTimer(data);
        break;
      case 'worklogs.changed':
        handlers.onWorkLogsChanged();
        break;
      case 'reauth':
        handlers.onDeviceAttached(false);
        serverAsked(reauthenticate, false);
        break;
      case 'reconnect':
        handlers.onDeviceAttached(false);
        serverAsked(open, false);
        break;
      default:
        break;
    }
  }

  await host.listen('brix-sse', (payload) => {
    try {
      handleMessage(payload);
    } catch (error) {
      logWarn('Zpracování živé události z brixu selhalo:', error);
    }
  });

  void open();

  return {
    reconnect(): void {
      const reauth = reauthWaiting();
      retryCount = 0;
      askedSinceSettled = false;
      void (reauth ? reauthenticate() : open());
    },
    stop(): void {
      stopped = true;
      cancelRetry();
      closeCurrent();
      currentId += 1;
      handlers.onDeviceAttached(false);
      handlers.onConnection('signedOut');
    },
  };
}
