// Silent sign-in against the loopback brix stand-in in its fault modes: a
// server that rotates refresh tokens while two windows refresh at once, a
// token endpoint that fails once, a user without a name. Each window is its
// own sign-in over one shared credential store, as in the program.
import { afterAll, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';
import { bridgeToStandin, startStandinForPage, type Standin } from './testing/standin';

vi.mock('./build_settings', async (importOriginal) =>
  (await import('./testing/standin')).settingsAtStandin(await importOriginal<typeof import('./build_settings')>()),
);

import { createSignIn, pageSignInDeps, type RefreshLock, type SignIn } from './auth';
import { userAgentOf } from './build_settings';
import { startLiveEventsSignedIn } from './testing/standin_live_events';

/** One window's sign-in over the recording host, with the page's clock and random source. */
function windowSignIn(refreshLock: RefreshLock = (work) => work()): SignIn {
  return createSignIn({ ...pageSignInDeps(), host: fake.module, refreshLock, userAgent: userAgentOf(fake.module.invoke) });
}

let brix: Standin;
const keyring = new Map<string, string>();

/** The one lock every window shares: a queue of turns, as the Web Locks API gives. */
function sharedLock(): RefreshLock {
  let tail: Promise<unknown> = Promise.resolve();
  return <T>(work: () => Promise<T>) => {
    const turn = tail.then(work);
    tail = turn.catch(() => undefined);
    return turn;
  };
}

beforeAll(async () => {
  ({ brix } = await startStandinForPage());
});

afterAll(async () => {
  await brix?.close();
});

beforeEach(() => {
  fake.reset();
  brix.reset({ tokens: true });
  keyring.clear();
  keyring.set('brix_refresh_token', brix.issueTokens().refresh_token);
  bridgeToStandin(keyring);
});

it('two windows refreshing at once with rotating refresh tokens both stay signed in', async () => {
  brix.rotateRefreshTokens();
  const lock = sharedLock();
  const windows = [windowSignIn(lock), windowSignIn(lock), windowSignIn(lock)];
  const tokens = await Promise.all(windows.map((w) => w.trySilentToken()));
  expect(tokens.every((t) => typeof t === 'string' && t !== '')).toBe(true);
  expect(brix.requests({ path: '/api/v1/oauth/token' })).toHaveLength(3);
  // What the store holds is the live refresh token: a new window signs in with it.
  expect(keyring.get('brix_refresh_token')).toEqual(expect.any(String));
  await expect(windowSignIn(lock).trySilentToken()).resolves.toEqual(expect.any(String));
});

it.each([
  ['answers 503', { path: '/api/v1/oauth/token', status: 503 }],
  ['drops the connection', { path: '/api/v1/oauth/token', mode: 'drop' }],
])('a token endpoint that %s once leaves the stored token and the next try signs in', async (_name, rule) => {
  const stored = keyring.get('brix_refresh_token');
  brix.fail(rule);
  const window = windowSignIn();
  await expect(window.trySilentToken()).rejects.toBeDefined();
  expect(keyring.get('brix_refresh_token')).toBe(stored);
  await expect(window.trySilentToken()).resolves.toEqual(expect.any(String));
});

it('the live connection goes offline with a warning when the token endpoint fails once, then connects', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  brix.fail({ path: '/api/v1/oauth/token', status: 500 });
  const signIn = windowSignIn();
  fake.on('sse_open', () => null);
  fake.on('sse_close', () => null);
  const reports: string[] = [];
  const client = await startLiveEventsSignedIn(signIn, reports);
  await vi.waitFor(() => expect(fake.callsOf('sse_open')).toHaveLength(1), { timeout: 3_000 });
  expect(reports).toEqual(['offline']);
  expect(warn.mock.calls.map((c) => String(c[0]))).toContainEqual(expect.stringContaining('obnova přihlášení selhala'));
  client.stop();
  warn.mockRestore();
});

it('a user without a name signs in and is known with a null name', async () => {
  brix.setUser({ id: 77, name: null, email: null });
  const window = windowSignIn();
  await window.trySilentToken();
  expect(window.user()).toEqual({ id: 77, name: null, email: null });
});
