import { test } from 'node:test';
import assert from 'node:assert/strict';
import { api, request, standinFor, timeZone } from './helpers.mjs';

const node = (id) => ({ id, key: `T${id}`, name: `Úkol ${id}`, url: `https://brix.example.test/t/T${id}` });
const requirement = { projectName: 'Projekt', name: 'Požadavek' };

// Two active items and one paused; the server clock is moved by the test, not waited for.
async function setup(t) {
  const brix = await standinFor(t);
  const { access_token: token } = brix.issueTokens();
  brix.setTimer({
    items: [
      { id: 1, status: 'active', seconds: 100, node: node(11), requirement },
      { id: 2, status: 'active', seconds: 200, node: node(12), requirement },
      { id: 3, status: 'paused', seconds: 300, node: node(13), requirement },
    ],
  });
  const command = async (body) => api(brix, token, 'POST', '/api/ext/v1/me/timer/commands', { ...body, timeZone });
  const advance = (ms) => {
    offset += ms;
    brix.setClockOffset(offset);
  };
  let offset = 0;
  return { brix, token, command, advance };
}

const seconds = (snapshot) => snapshot.items.map((i) => Math.round(i.seconds * 1000) / 1000);
const near = (actual, expected) => actual.forEach((v, i) => assert.ok(Math.abs(v - expected[i]) < 0.1, `${actual} vs ${expected}`));

test('running time is split equally among the active items; a paused timer does not move', async (t) => {
  const { brix, command, advance } = await setup(t);
  advance(10_000);
  let snap = brix.timer();
  near(seconds(snap), [105, 205, 300]);
  assert.notEqual(snap.runningSinceEpochMs, null);

  const paused = (await command({ command: 'pause_all' })).json();
  assert.equal(paused.paused, true);
  assert.equal(paused.runningSinceEpochMs, null);
  assert.ok(paused.computedAtEpochMs - paused.notMeasuringSinceEpochMs < 50, 'the pause began with the command');
  advance(60_000);
  near(seconds(brix.timer()), [105, 205, 300]);

  snap = (await command({ command: 'resume_all' })).json();
  assert.equal(snap.paused, false);
  assert.equal(snap.notMeasuringSinceEpochMs, null);
  assert.equal(snap.pause.length > 0, true);
  assert.ok(Math.abs(snap.pause.reduce((s, d) => s + d.seconds, 0) - 60) < 0.1, 'the pause is waiting to be resolved');

  snap = (await command({ command: 'resolve_pause', add: true, seconds: 40 })).json();
  near(seconds(snap), [125, 225, 300]);
  assert.deepEqual(snap.pause, []);
});

test('start solo pauses the other active items; start of an unknown task is not-found', async (t) => {
  const { brix, command } = await setup(t);
  brix.setWork({ helpdesk: [{ node: node(77), requirement, priority: { name: 'Vysoká' } }] });
  const snap = (await command({ command: 'start', nodeId: 77, solo: true })).json();
  assert.deepEqual(
    snap.items.map((i) => [i.node.key, i.status]),
    [['T11', 'paused'], ['T12', 'paused'], ['T13', 'paused'], ['T77', 'active']],
  );
  assert.ok(snap.items[3].seconds < 0.1, 'a new item starts from nothing');

  const again = (await command({ command: 'start', nodeId: 11, solo: false })).json();
  assert.deepEqual(again.items.filter((i) => i.status === 'active').map((i) => i.node.key), ['T11', 'T77']);
  assert.equal(again.items.length, 4, 'a task already on the timer is resumed, not added twice');

  const missing = await command({ command: 'start', nodeId: 999999, solo: false });
  assert.equal(missing.status, 404);
  assert.equal(missing.json().type, 'urn:brix:problem:not-found');
});

test('held edits, shares, days and removal change the snapshot', async (t) => {
  const { command } = await setup(t);
  let snap = (await command({ command: 'set_held', itemId: 3, seconds: 600 })).json();
  near(seconds(snap), [100, 200, 600]);

  snap = (await command({ command: 'set_share', itemId: 1, share: 0.5 })).json();
  const [a, b, c] = seconds(snap);
  assert.ok(Math.abs(a - 450) < 0.2 && Math.abs(b + c - 450) < 0.2 && Math.abs(b / c - 200 / 600) < 0.01);

  const days = [
    { date: '2026-12-14', weight: 1 },
    { date: '2026-12-15', weight: 2.5 },
  ];
  snap = (await command({ command: 'set_days', itemId: 2, days })).json();
  assert.deepEqual(snap.items[1].days, days);

  snap = (await command({ command: 'remove', itemId: 2 })).json();
  assert.deepEqual(snap.items.map((i) => i.id), [1, 3]);
});

test('refused commands answer problem documents and change nothing', async (t) => {
  const { brix, command } = await setup(t);
  const before = seconds(brix.timer());
  const cases = [
    [{ command: 'pause_item', itemId: 42 }, 404, 'urn:brix:problem:not-found'],
    [{ command: 'set_held', itemId: 1, seconds: -5 }, 400, 'about:blank'],
    [{ command: 'set_share', itemId: 1, share: 1.5 }, 400, 'about:blank'],
    [{ command: 'set_days', itemId: 1, days: [] }, 400, 'about:blank'],
    [{ command: 'fly' }, 400, 'about:blank'],
  ];
  for (const [body, status, type] of cases) {
    const res = await command(body);
    assert.equal(res.status, status, body.command);
    assert.equal(res.headers['content-type'], 'application/problem+json');
    const doc = res.json();
    assert.equal(doc.type, type);
    assert.equal(doc.status, status);
    assert.equal(typeof doc.title, 'string');
    assert.equal(typeof doc.detail, 'string');
  }
  const noZone = await api(brix, brix.issueTokens().access_token, 'POST', '/api/ext/v1/me/timer/commands', { command: 'pause_all' });
  assert.equal(noZone.status, 400);
  near(seconds(brix.timer()), before);
});

test('away time added with no active item is a conflict; idle subtracted comes off the items', async (t) => {
  const { brix, command } = await setup(t);
  brix.setTimer({
    items: [{ id: 1, status: 'paused', seconds: 100, node: node(11), requirement }],
    away: [{ date: '2026-12-15', seconds: 900 }],
    idle: [{ date: '2026-12-15', seconds: 60 }],
  });
  const refused = await command({ command: 'resolve_away', add: true });
  assert.equal(refused.status, 409);
  assert.equal(refused.json().type, 'urn:brix:problem:conflict');

  await command({ command: 'resume_item', itemId: 1 });
  let snap = (await command({ command: 'resolve_away', add: true })).json();
  assert.ok(Math.abs(snap.items[0].seconds - 1000) < 0.1);
  assert.deepEqual(snap.away, []);

  snap = (await command({ command: 'resolve_idle', subtract: true })).json();
  assert.ok(Math.abs(snap.items[0].seconds - 940) < 0.1);
  assert.deepEqual(snap.idle, []);
});

test('a token without timer:write may read the timer but not command it', async (t) => {
  const { brix } = await setup(t);
  const { access_token: token } = brix.issueTokens('worklogs:read');
  assert.equal((await api(brix, token, 'GET', '/api/ext/v1/me/timer')).status, 200);
  const res = await api(brix, token, 'POST', '/api/ext/v1/me/timer/commands', { command: 'pause_all', timeZone });
  assert.equal(res.status, 403);
  assert.equal(res.json().type, 'urn:brix:problem:insufficient-scope');
});

test('a command body that is not JSON, or not declared JSON, is refused', async (t) => {
  const { brix, token } = await setup(t);
  const url = `${brix.url}/api/ext/v1/me/timer/commands`;
  const notJson = await request(url, { method: 'POST', headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, body: '{' });
  assert.equal(notJson.status, 400);
  const undeclared = await request(url, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: '{"command":"pause_all"}' });
  assert.equal(undeclared.status, 415);
});
