import { afterEach, beforeAll, beforeEach, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';

vi.mock('../platform', async () => (await import('./testing/fake_platform')).fakePlatform.module);

import { startConnection } from './connection';
import { submitWithRetry } from './submit';

// the window's own sign-in and API client, as the page's entry starts them
beforeAll(() => startConnection());
beforeEach(() => fake.reset());
afterEach(() => vi.useRealTimers());

it.each([
  ['cancelled by the user', 'canceled'],
  ['timed out', 'Přihlášení vypršelo (nepřišlo přesměrování).'],
])('a browser sign-in %s is not retried: the browser opens once', async (_n, rejection) => {
  vi.useFakeTimers();
  fake.on('secret_get', () => null);
  fake.on('oauth_listen', () => 50123);
  fake.on('open_external', () => null);
  fake.on('oauth_redirect', () => Promise.reject(rejection));
  fake.on('oauth_cancel', () => null);
  const result = submitWithRetry([{ itemId: 1, seconds: 60, keepRemainder: true }]).catch((e) => e);
  await vi.advanceTimersByTimeAsync(20_000);
  const error = await result;
  expect(error).toMatchObject({ name: 'AuthError', message: rejection });
  expect(fake.callsOf('open_external')).toHaveLength(1);
  expect(fake.callsOf('http_request')).toHaveLength(0);
});
