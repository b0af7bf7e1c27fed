// The live-event client against the loopback brix stand-in's streams (read by
// fetch in place of the native reader), with the window's real silent sign-in.
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';
import { bridgeToStandin, eventStreamsToStandin, startStandinForPage, type Standin } from './testing/standin';

vi.mock('./build_settings', async (importOriginal) =>
  (await import('./testing/standin')).settingsAtStandin(await importOriginal<typeof import('./build_settings')>()),
);

import { createSignIn, pageSignInDeps } from './auth';
import { userAgentOf } from './build_settings';
import { retryDelayMs, type LiveEventClient } from './live_events';
import { startLiveEventsSignedIn } from './testing/standin_live_events';

let brix: Standin;
const keyring = new Map<string, string>();

beforeAll(async () => {
  ({ brix } = await startStandinForPage());
});

afterAll(async () => {
  await brix?.close();
});

it('a token revoked after a served reconnect, then the stream ended: the next stream opens with a new token', async () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  fake.reset();
  keyring.set('brix_refresh_token', brix.issueTokens().refresh_token);
  bridgeToStandin(keyring);
  eventStreamsToStandin();
  const signIn = createSignIn({ ...pageSignInDeps(), host: fake.module, userAgent: userAgentOf(fake.module.invoke) });
  const reports: string[] = [];
  const finals: unknown[] = [];
  await fake.module.listen('brix-sse', (m) => {
    if ((m as { closed: boolean }).closed) finals.push(m);
  });
  let client: LiveEventClient | null = null;
  // Every wait the client sets: here only its back-off turns.
  const waits: number[] = [];
  try {
    client = await startLiveEventsSignedIn(signIn, reports, {
      random: () => 0,
      setTimeout: (run, ms) => {
        waits.push(ms);
        return setTimeout(run, ms);
      },
    });
    const onlineCount = (n: number) => vi.waitFor(() => expect(reports.filter((r) => r === 'online')).toHaveLength(n), { timeout: 10_000 });
    await onlineCount(1);
    expect(brix.pushEvent('reconnect', {})).toBe(1);
    await onlineCount(2);

    // The server refuses the token and asks for a new one (a second request
    // within moments, so it waits its turn); then the stream ends.
    brix.expireTokens(undefined, { reauth: true });
    await vi.waitFor(() => expect(brix.closeStreams()).toBe(1));
    await onlineCount(3);
    // Back online at the re-authentication's own turn, the first back-off's
    // shortest wait (0.5 s with this random source): the end of the stream
    // meanwhile added no wait of its own.
    expect(waits).toEqual([retryDelayMs(0) / 2]);

    expect(finals.filter((m) => (m as { status: unknown }).status === 401)).toEqual([]);
    const opened = brix.requests({ path: '/api/ext/v1/events' }) as unknown as Array<{ headers: Record<string, string> }>;
    expect(opened).toHaveLength(3);
    expect(opened[2].headers.authorization).not.toBe(opened[1].headers.authorization);
  } finally {
    client?.stop();
  }
});
