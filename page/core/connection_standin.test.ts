// End to end against the loopback brix stand-in: the window's real sign-in and
// API client, with a platform whose HTTP bridge and loopback listener are
// played by Node's fetch.
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';
import { bridgeToStandin, startStandinForPage, type Standin } from './testing/standin';

vi.mock('../platform', async () => (await import('./testing/fake_platform')).fakePlatform.module);
vi.mock('./build_settings', async (importOriginal) =>
  (await import('./testing/standin')).settingsAtStandin(await importOriginal<typeof import('./build_settings')>()),
);

import { auth } from './auth';
import { brixApi } from './brix_api';
import { startConnection } from './connection';

let brix: Standin;
const keyring = new Map<string, string>();

beforeAll(async () => {
  ({ brix } = await startStandinForPage({ demo: true }));
  bridgeToStandin(keyring);
  await startConnection();
  // The browser: follow the authorize URL to the redirect, hand its target to the loopback wait.
  let deliverRedirect: (target: string) => void = () => undefined;
  fake.on('oauth_listen', () => 50555);
  fake.on('oauth_redirect', () => new Promise((resolve) => (deliverRedirect = resolve)));
  fake.on('open_external', async (a) => {
    const answer = await fetch(a.url as string, { redirect: 'manual' });
    const location = new URL(answer.headers.get('location') ?? '', 'http://invalid');
    deliverRedirect(`${location.pathname}${location.search}`);
    return null;
  });
});

afterAll(async () => {
  await brix?.close();
});

it('signs in through the browser, calls the API, refreshes after an expired token and signs out', async () => {
  const user = await auth.ensureAuthenticated();
  expect(user).toMatchObject({ name: expect.any(String) });
  expect(keyring.get('brix_refresh_token')).toEqual(expect.any(String));

  const timer = await brixApi.timer();
  expect(Array.isArray(timer.items)).toBe(true);

  brix.expireTokens(undefined, { reauth: false });
  await expect(brixApi.timer()).resolves.toMatchObject({ items: expect.any(Array) });
  const tokenRequests = brix.requests({ path: '/api/v1/oauth/token' });
  expect(tokenRequests).toHaveLength(2);
  expect(brix.requests({ path: '/api/ext/v1/me/timer', method: 'GET' }).length).toBe(3);
  expect(fake.callsOf('open_external')).toHaveLength(1);

  await auth.logout();
  expect(keyring.size).toBe(0);
  expect(brix.requests({ path: '/api/v1/oauth/revoke' })).toHaveLength(1);
  expect(auth.currentUser()).toBeNull();
});
