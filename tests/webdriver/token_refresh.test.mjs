// Token refreshes across the program's windows in the real engine: the lock a
// window takes for its refresh holds in every other window (one origin, one
// web process), and against a server that rotates refresh tokens the program
// stays signed in with a live stored token after its windows have refreshed.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, waitFor } from './harness.mjs';

const lockName = 'chronodeck-token-refresh';

let app;
before(async () => {
  app = await startProgram({ standin: { rotateRefreshTokens: true } });
});
after(() => app?.stop());

test("a refresh lock held in one window holds in every other window", async () => {
  const takeable = (label) =>
    app.runAsync(label, 'return navigator.locks.request(args[0], { ifAvailable: true }, (lock) => lock !== null);', lockName);
  await app.run(
    'panel',
    'window.__heldLock = navigator.locks.request(arguments[0], () => new Promise((r) => (window.__releaseLock = r)));',
    lockName,
  );
  await app.waitInPage('panel', 'return typeof window.__releaseLock === "function"');
  for (const label of ['strip', 'hotspot', 'update']) assert.equal(await takeable(label), false, label);
  await app.run('panel', 'window.__releaseLock();');
  assert.equal(await waitFor(() => takeable('hotspot'), { message: 'the lock released' }), true);
});

test('with rotating refresh tokens the windows keep a live stored token through refreshes', async () => {
  const streamOpenings = () => app.standin.requests({ path: '/api/ext/v1/events' }).length;
  await waitFor(() => app.standin.streams().length === 1, { timeoutMs: 15000, message: 'the live stream open' });
  const before = streamOpenings();
  // Every access token runs out at once: the owner refreshes on the server's reauth,
  // and any window calling the API refreshes on its 401.
  app.standin.expireTokens();
  await waitFor(() => streamOpenings() > before && app.standin.streams().length === 1, {
    timeoutMs: 15000,
    message: 'the live stream open again after a refresh',
  });
  const stored = await app.invoke('strip', 'secret_get', { key: 'brix_refresh_token' });
  assert.equal(typeof stored, 'string');
  const answer = await fetch(`${app.standin.url.replace(/\/+$/, '')}/api/v1/oauth/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ grant_type: 'refresh_token', refresh_token: stored, client_id: app.standin.clientId }),
  });
  assert.equal(answer.status, 200, 'the stored refresh token is the live one');
});
