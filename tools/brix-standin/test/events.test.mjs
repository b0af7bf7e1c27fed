import { test } from 'node:test';
import assert from 'node:assert/strict';
import { api, openStream, request, standinFor, timeZone, waitUntil } from './helpers.mjs';

const streamPath = '/api/ext/v1/events?topics=timer,worklogs&device=';

async function setup(t, options) {
  const brix = await standinFor(t, { demo: true, ...options });
  const { access_token: token } = brix.issueTokens();
  const open = async (device = 'dev-1', tok = token, topics) => {
    const path = topics === undefined ? `${streamPath}${device}` : `/api/ext/v1/events?topics=${topics}&device=${device}`;
    const s = await openStream(`${brix.url}${path}`, { Authorization: `Bearer ${tok}` });
    t.after(() => s.close());
    return s;
  };
  return { brix, token, open };
}

test('a stream starts with ready and delivers pushed events, timer changes and reauth', async (t) => {
  const { brix, token, open } = await setup(t);
  const s = await open();
  assert.equal(s.status, 200);
  assert.match(s.headers['content-type'], /^text\/event-stream/);
  assert.deepEqual(JSON.parse((await s.next('ready')).data), { denied: [], device: { attached: true, reason: 'attached' } });

  assert.equal(brix.pushEvent('worklogs.changed', { any: 1 }), 1);
  assert.deepEqual(JSON.parse((await s.next('worklogs.changed')).data), { any: 1 });
  brix.pushEvent('note', 'line one\nline two');
  assert.equal((await s.next('note')).data, 'line one\nline two');

  await api(brix, token, 'POST', '/api/ext/v1/me/timer/commands', { command: 'pause_all', timeZone });
  const timer = JSON.parse((await s.next('timer')).data);
  assert.equal(timer.paused, true);

  brix.pushEvent('reconnect');
  assert.equal((await s.next('reconnect')).data, '{}');
  assert.equal(brix.expireTokens().reauthSent, 1);
  await s.next('reauth');
});

test('the stream answers 401 with a problem body without a valid token', async (t) => {
  const { brix } = await setup(t);
  const res = await request(`${brix.url}${streamPath}x`, { headers: { Accept: 'text/event-stream', Authorization: 'Bearer expired' } });
  assert.equal(res.status, 401);
  assert.equal(res.json().type, 'urn:brix:problem:unauthorized');
});

test('ready names refused topics and why the device is not attached', async (t) => {
  const { brix, open } = await setup(t);
  const noDevice = await open('', undefined, 'timer,calendar');
  assert.deepEqual(JSON.parse((await noDevice.next('ready')).data), { denied: ['calendar'], device: { attached: false, reason: 'no-device' } });

  brix.configureStreams({ attachDevice: false, reason: 'another device is attached', denied: ['worklogs'] });
  const refused = await open('dev-2');
  assert.deepEqual(JSON.parse((await refused.next('ready')).data), {
    denied: ['worklogs'],
    device: { attached: false, reason: 'another device is attached' },
  });
  // The server's own notices follow the topics; events pushed by a test reach every stream.
  brix.setWorklogs([], { append: true });
  await assert.rejects(refused.next('worklogs.changed', 200));
  brix.pushEvent('worklogs.changed');
  await refused.next('worklogs.changed');
});

test('presence reports need an attached device; away stops the timer and leaves away time to resolve', async (t) => {
  const { brix, token, open } = await setup(t);
  const report = (idleForSeconds, awayForSeconds, deviceId = 'dev-9') =>
    api(brix, token, 'PUT', '/api/ext/v1/me/timer/device', { deviceId, idleForSeconds, awayForSeconds, timeZone });

  const detached = await report(null, null);
  assert.equal(detached.status, 409);
  assert.equal(detached.json().type, 'urn:brix:problem:device-not-attached');

  const s = await open('dev-9');
  await s.next('ready');
  const greeting = JSON.parse((await s.next('timer')).data);
  assert.equal(greeting.awaySinceEpochMs, null, 'a new subscriber first gets the current timer');
  assert.equal((await report(null, null)).status, 204);
  assert.equal((await report(1, 1)).status, 204);
  const away = JSON.parse((await s.next('timer')).data);
  assert.notEqual(away.awaySinceEpochMs, null);
  assert.equal(away.runningSinceEpochMs, null);
  const held = away.items.map((i) => i.seconds);

  brix.setClockOffset(120_000);
  assert.deepEqual(brix.timer().items.map((i) => i.seconds), held, 'nothing accrues while away');
  await report(null, null);
  const back = JSON.parse((await s.next('timer')).data);
  assert.equal(back.awaySinceEpochMs, null);
  const awaySeconds = back.away.reduce((sum, d) => sum + d.seconds, 0);
  assert.ok(awaySeconds >= 120 && awaySeconds < 123, `away ${awaySeconds}`);
  assert.deepEqual(Object.keys(brix.presence()), ['dev-9']);

  s.close();
  await waitUntil(() => brix.streams().length === 0, 'the stand-in to see the stream closed');
  assert.equal((await report(null, null)).status, 409, 'a closed stream detaches the device');
});

test('idle time keeps running and is set aside to resolve when the user returns', async (t) => {
  // Idle reported as 1200 s, but the timer has only been running since the stand-in
  // started: only the time it actually credited is idle time to resolve.
  const { brix, token, open } = await setup(t);
  const s = await open('dev-3');
  await s.next('ready');
  const report = (idleForSeconds) =>
    api(brix, token, 'PUT', '/api/ext/v1/me/timer/device', { deviceId: 'dev-3', idleForSeconds, awayForSeconds: null, timeZone });
  const before = brix.timer().items.reduce((sum, i) => sum + i.seconds, 0);
  await report(1200);
  brix.setClockOffset(300_000);
  await report(null);
  const snap = brix.timer();
  const idle = snap.idle.reduce((sum, d) => sum + d.seconds, 0);
  assert.ok(idle >= 300 && idle < 302, `idle ${idle}`);
  const after = snap.items.reduce((sum, i) => sum + i.seconds, 0);
  assert.ok(after - before >= 300, 'the items kept collecting time while idle');
});

test('fault modes: an event after every ready, and a flood of events', async (t) => {
  const { brix, open } = await setup(t);
  for (const name of ['reconnect', 'reauth']) {
    brix.configureStreams({ afterReady: name });
    const s = await open();
    await s.next('ready');
    assert.equal((await s.next(name)).data, '{}');
  }
  brix.configureStreams({ afterReady: null });
  const s = await open();
  await s.next('ready');
  assert.ok(brix.floodEvents(5000, 'timer.flood', { n: 1 }) >= 1);
  for (let i = 0; i < 5000; i++) assert.equal((await s.next('timer.flood')).data, '{"n":1}');
  brix.floodEvents(3, ['a', 'b']);
  const first = await s.next('a');
  const second = await s.next('b');
  const third = await s.next('a');
  assert.ok(first && second && third);
  assert.throws(() => brix.configureStreams({ afterReady: 'other' }), /afterReady/);
});
