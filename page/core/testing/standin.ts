// Test support: the page's server connection against the loopback brix
// stand-in. The build settings point at the stand-in once it runs (mock
// './build_settings' with `settingsAtStandin`), and the fake platform's HTTP
// bridge and credential store are played by Node's fetch and a Map.
import { fakePlatform as fake } from './fake_platform';

export interface Standin {
  url: string;
  clientId: string;
  requests(filter?: { path?: string; method?: string }): Array<{ path: string; method: string }>;
  issueTokens(): { refresh_token: string };
  expireTokens(token?: string, options?: { reauth?: boolean }): unknown;
  rotateRefreshTokens(rotate?: boolean): unknown;
  fail(rule: object): number;
  pushEvent(name: string, data?: unknown): number;
  closeStreams(): number;
  setUser(user: object): unknown;
  setClockOffset(offsetMs: number): unknown;
  reset(options?: { tokens?: boolean }): unknown;
  close(): Promise<void>;
}

const server = { url: '', clientId: '' };

/** The build settings with the stand-in's address and client id in place. */
export function settingsAtStandin<T extends object>(original: T): T {
  return {
    ...original,
    get baseUrl() {
      return server.url;
    },
    get issuer() {
      return server.url;
    },
    get clientId() {
      return server.clientId;
    },
  };
}

/** Starts a stand-in (plain http) and points the build settings at it. */
export async function startStandinForPage(options: object = {}): Promise<{ brix: Standin; demoRefreshToken: string }> {
  const modulePath: string = '../../../tools/brix-standin/index.mjs';
  const standin = (await import(/* @vite-ignore */ modulePath)) as {
    startStandin(options: object): Promise<Standin>;
    demoRefreshToken: string;
  };
  const brix = await standin.startStandin({ https: false, ...options });
  server.url = brix.url.replace(/\/+$/, '');
  server.clientId = brix.clientId;
  return { brix, demoRefreshToken: standin.demoRefreshToken };
}

/** The HTTP bridge through fetch (a broken connection rejects with a text) and the credential store in `keyring`. */
export function bridgeToStandin(keyring: Map<string, string>): void {
  fake.on('http_request', async (a) => {
    const { method, url, headers, body } = a as { method: string; url: string; headers: Record<string, string>; body: string | null };
    try {
      const answer = await fetch(url, { method, headers, body: body ?? undefined });
      return { status: answer.status, body: await answer.text() };
    } catch {
      throw 'spojení přerušeno';
    }
  });
  fake.on('secret_get', (a) => keyring.get(a.key as string) ?? null);
  fake.on('secret_set', (a) => void keyring.set(a.key as string, a.value as string));
  fake.on('secret_delete', (a) => void keyring.delete(a.key as string));
}

/**
 * The native live-event reader played by fetch: `sse_open` reads the stream
 * and delivers its events, then one final message, as "brix-sse"; `sse_close`
 * stops it quietly.
 */
export function eventStreamsToStandin(): void {
  const reading = new Map<number, AbortController>();
  fake.on('sse_open', (a) => {
    const { id, url, headers } = a as { id: number; url: string; headers: Record<string, string> };
    reading.get(id)?.abort();
    const controller = new AbortController();
    reading.set(id, controller);
    void readEventStream(id, url, headers, controller.signal);
    return null;
  });
  fake.on('sse_close', (a) => {
    reading.get(a.id as number)?.abort();
    reading.delete(a.id as number);
    return null;
  });
}

async function readEventStream(id: number, url: string, headers: Record<string, string>, signal: AbortSignal): Promise<void> {
  const deliver = (fields: Record<string, unknown>): void =>
    fake.deliver('brix-sse', { id, event: null, data: null, closed: false, status: null, error: null, ...fields });
  try {
    const answer = await fetch(url, { headers: { Accept: 'text/event-stream', ...headers }, signal });
    if (answer.status >= 400) {
      deliver({ closed: true, status: answer.status, data: await answer.text() });
      return;
    }
    const decoder = new TextDecoder();
    let buffered = '';
    let name: string | null = null;
    let data: string[] = [];
    const reader = answer.body!.getReader();
    for (let read = await reader.read(); !read.done; read = await reader.read()) {
      buffered += decoder.decode(read.value, { stream: true });
      for (let lf = buffered.indexOf('\n'); lf >= 0; lf = buffered.indexOf('\n')) {
        const line = buffered.slice(0, lf).replace(/\r$/, '');
        buffered = buffered.slice(lf + 1);
        if (line === '') {
          if (data.length > 0) deliver({ event: name ?? 'message', data: data.join('\n') });
          name = null;
          data = [];
        } else if (line.startsWith('event:')) {
          name = line.slice(6).trimStart();
        } else if (line.startsWith('data:')) {
          data.push(line.slice(5).replace(/^ /, ''));
        }
      }
    }
    deliver({ closed: true });
  } catch (error) {
    deliver({ closed: true, error: signal.aborted ? null : String(error) });
  }
}
