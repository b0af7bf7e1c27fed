import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { api, request, standinFor, timeZone } from './helpers.mjs';

const control = (brix, method, name, body) =>
  request(`${brix.url}/__standin/${name}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });

test('a failure rule answers the next N matching requests, then normal service returns', async (t) => {
  const brix = await standinFor(t, { demo: true });
  const { access_token: token } = brix.issueTokens();
  const rule = await control(brix, 'POST', 'fail', { method: 'get', path: '/api/ext/v1/me/timer', type: 'urn:brix:problem:permission-denied', detail: 'Nesmíš', times: 2 });
  assert.equal(rule.status, 200);

  for (let i = 0; i < 2; i++) {
    const res = await api(brix, token, 'GET', '/api/ext/v1/me/timer');
    assert.equal(res.status, 403);
    assert.equal(res.headers['content-type'], 'application/problem+json');
    assert.deepEqual(res.json(), { type: 'urn:brix:problem:permission-denied', title: 'Permission denied', status: 403, detail: 'Nesmíš' });
  }
  assert.equal((await api(brix, token, 'GET', '/api/ext/v1/me/timer')).status, 200);
  assert.equal((await api(brix, token, 'POST', '/api/ext/v1/me/timer/commands', { command: 'pause_all', timeZone })).status, 200, 'the method narrows the rule');
});

test('rules script raw answers, prefixes, drops and delays', async (t) => {
  const brix = await standinFor(t);
  const { access_token: token } = brix.issueTokens();
  brix.fail({ path: '/api/ext/v1/me/*', status: 429, body: 'slow down' });
  const raw = await api(brix, token, 'GET', '/api/ext/v1/me/work');
  assert.equal(raw.status, 429);
  assert.equal(raw.text, 'slow down');

  brix.fail({ path: '/api/ext/v1/me/timer', status: 200, body: { computedAtEpochMs: 1, items: [] } });
  assert.deepEqual((await api(brix, token, 'GET', '/api/ext/v1/me/timer')).json(), { computedAtEpochMs: 1, items: [] });

  brix.fail({ path: '/api/ext/v1/me', mode: 'drop' });
  await assert.rejects(api(brix, token, 'GET', '/api/ext/v1/me'));

  brix.fail({ path: '/api/ext/v1/me', delayMs: 200 });
  const started = Date.now();
  assert.equal((await api(brix, token, 'GET', '/api/ext/v1/me')).status, 200);
  assert.ok(Date.now() - started >= 190);

  const bad = await control(brix, 'POST', 'fail', { path: 'no-slash' });
  assert.equal(bad.status, 400);
  assert.match(bad.json().detail, /path/);
});

test('the request log records every request, in memory and in the log file', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'standin-log-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = join(dir, 'requests.jsonl');
  const brix = await standinFor(t, { requestLog: file });
  await request(`${brix.url}/raw/echo?x=1`, { method: 'PUT', headers: { 'X-Test': 'yes', 'Content-Type': 'text/plain' }, body: 'payload' });
  await control(brix, 'GET', 'health');

  const [entry] = brix.requests();
  assert.equal(brix.requests().length, 1, 'control requests are not logged');
  assert.equal(entry.method, 'PUT');
  assert.equal(entry.path, '/raw/echo');
  assert.deepEqual(entry.query, { x: '1' });
  assert.equal(entry.headers['x-test'], 'yes');
  assert.equal(entry.body, 'payload');
  assert.ok(!Number.isNaN(Date.parse(entry.time)));

  const lines = readFileSync(file, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
  assert.deepEqual(lines, [entry]);
  assert.equal(statSync(file).mode & 0o777, 0o600);

  const listed = (await control(brix, 'GET', 'requests?path=/raw/*')).json();
  assert.equal(listed.length, 1);
  brix.clearRequests();
  assert.equal(brix.requests().length, 0);
});

test('reset restores the starting state and drops the scripts', async (t) => {
  const brix = await standinFor(t, { demo: true });
  const { access_token: token } = brix.issueTokens();
  const start = brix.timer().items.map((i) => i.id);
  await api(brix, token, 'POST', '/api/ext/v1/me/timer/commands', { command: 'remove', itemId: start[0], timeZone });
  brix.fail({ path: '/api/ext/v1/me', status: 500 });
  brix.setClockOffset(3_600_000);

  assert.equal((await control(brix, 'POST', 'reset')).status, 200);
  assert.deepEqual(brix.timer().items.map((i) => i.id), start);
  assert.equal((await api(brix, token, 'GET', '/api/ext/v1/me')).status, 200, 'tokens survive a plain reset');
  assert.ok(Math.abs(brix.timer().computedAtEpochMs - Date.now()) < 1000);

  brix.reset({ tokens: true });
  assert.equal((await api(brix, token, 'GET', '/api/ext/v1/me')).status, 401);
});

test('control input is checked: a bad timer is refused with the field named', async (t) => {
  const brix = await standinFor(t);
  const res = await control(brix, 'POST', 'timer', { items: [{ status: 'active', seconds: 'lots', nodeId: 4821 }] });
  assert.equal(res.status, 400);
  assert.match(res.json().detail, /items\[0\]\.seconds/);
  assert.equal((await control(brix, 'POST', 'timer', { items: [{ nodeId: 1 }] })).status, 400);
  assert.equal((await control(brix, 'POST', 'nothing-here')).status, 404);
  assert.equal((await control(brix, 'PUT', 'timer')).status, 405);
});

test('the host must be a loopback address', async () => {
  const { startStandin } = await import('../index.mjs');
  await assert.rejects(startStandin({ host: '0.0.0.0', https: false }), /loopback/);
});
