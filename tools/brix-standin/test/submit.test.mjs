import { test } from 'node:test';
import assert from 'node:assert/strict';
import { api, request, standinFor, timeZone, waitUntil } from './helpers.mjs';

const node = (id) => ({ id, key: `T${id}`, name: null, url: `https://brix.example.test/t/T${id}` });
const requirement = { projectName: null, name: 'Požadavek' };

async function setup(t) {
  const brix = await standinFor(t);
  const { access_token: token } = brix.issueTokens();
  brix.setTimer({
    paused: true,
    items: [
      { id: 1, status: 'active', seconds: 7200, days: [{ date: '2026-12-14', weight: 1 }, { date: '2026-12-15', weight: 3 }], node: node(5), requirement },
      { id: 2, status: 'active', seconds: 1000, node: node(6), requirement },
    ],
  });
  const submit = (entries, key) =>
    api(brix, token, 'POST', '/api/ext/v1/me/timer/submit', { timeZone, entries }, key ? { 'Idempotency-Key': key } : {});
  const logs = async () => (await api(brix, token, 'GET', '/api/ext/v1/me/worklogs?from=2000-01-01&to=2100-01-01')).json().items;
  return { brix, token, submit, logs };
}

test('a submission writes work logs over the item days and is answered with the timer', async (t) => {
  const { submit, logs } = await setup(t);
  const res = await submit([{ itemId: 1, seconds: 4000, keepRemainder: true, description: 'Hotovo' }], 'key-1');
  assert.equal(res.status, 200);
  const { timer } = res.json();
  assert.equal(timer.items[0].seconds, 3200);
  assert.equal(timer.items[0].loggedSeconds, 4000);
  assert.deepEqual(
    (await logs()).map((l) => [l.date, l.seconds, l.description, l.node.key]),
    [
      ['2026-12-15', 3000, 'Hotovo', 'T5'],
      ['2026-12-14', 1000, 'Hotovo', 'T5'],
    ],
  );
});

test('finish takes the item off the timer; finish false drops what was not sent', async (t) => {
  const { submit } = await setup(t);
  const { timer } = (await submit([{ itemId: 1, seconds: 600, finish: true }, { itemId: 2, seconds: 400, finish: false }], 'k')).json();
  assert.deepEqual(timer.items.map((i) => [i.id, i.seconds, i.loggedSeconds]), [[2, 0, 400]]);
});

test('the same Idempotency-Key gets the same answer and is applied once', async (t) => {
  const { brix, submit, logs } = await setup(t);
  const entries = [{ itemId: 2, seconds: 500, keepRemainder: true }];
  const first = await submit(entries, 'same-key');
  brix.setClockOffset(5000);
  const again = await submit(entries, 'same-key');
  assert.equal(again.status, 200);
  assert.equal(again.text, first.text);
  assert.equal((await logs()).length, 1);
  assert.equal(brix.timer().items[1].loggedSeconds, 500);

  const otherBody = await submit([{ itemId: 2, seconds: 1, keepRemainder: true }], 'same-key');
  assert.equal(otherBody.status, 422);
  const fresh = await submit(entries, 'another-key');
  assert.equal(fresh.status, 200);
  assert.equal((await logs()).length, 2);
});

test('a repeat while the first attempt is still answered is told idempotency-in-progress', async (t) => {
  const { brix, submit, logs } = await setup(t);
  brix.fail({ method: 'POST', path: '/api/ext/v1/me/timer/submit', mode: 'delay', when: 'after', delayMs: 300 });
  const entries = [{ itemId: 2, seconds: 100, keepRemainder: true }];
  const slow = submit(entries, 'k1');
  // The first attempt has arrived and is being answered.
  await waitUntil(() => brix.requests({ path: '/api/ext/v1/me/timer/submit' }).length === 1, 'the first attempt');
  const early = await submit(entries, 'k1');
  assert.equal(early.status, 409);
  assert.equal(early.json().type, 'urn:brix:problem:idempotency-in-progress');
  const first = await slow;
  const late = await submit(entries, 'k1');
  assert.equal(late.text, first.text);
  assert.equal((await logs()).length, 1);
});

test('an answer lost after the work was done is replayed to the retry', async (t) => {
  const { brix, submit, logs } = await setup(t);
  brix.fail({ path: '/api/ext/v1/me/timer/submit', mode: 'drop', when: 'after' });
  const entries = [{ itemId: 2, seconds: 60, keepRemainder: true }];
  await assert.rejects(submit(entries, 'lost'));
  const retry = await submit(entries, 'lost');
  assert.equal(retry.status, 200);
  assert.equal((await logs()).length, 1);
  assert.equal(retry.json().timer.items[1].loggedSeconds, 60);
});

test('submissions without a key, for unknown items or with bad entries are refused whole', async (t) => {
  const { brix, submit, logs } = await setup(t);
  const cases = [
    [[{ itemId: 1, seconds: 10, keepRemainder: true }], null, 400],
    [[{ itemId: 1, seconds: 10, keepRemainder: true }, { itemId: 99, seconds: 10, finish: true }], 'a', 404],
    [[{ itemId: 1, seconds: 10 }], 'b', 400],
    [[{ itemId: 1, seconds: 10, finish: true, keepRemainder: true }], 'c', 400],
    [[{ itemId: 1, seconds: -1, finish: true }], 'd', 400],
    [[{ itemId: 1, seconds: 1, finish: true }, { itemId: 1, seconds: 1, finish: true }], 'e', 400],
  ];
  for (const [entries, key, status] of cases) {
    const res = await submit(entries, key);
    assert.equal(res.status, status, JSON.stringify(entries));
    assert.equal(res.headers['content-type'], 'application/problem+json');
  }
  assert.equal((await logs()).length, 0);
  assert.equal(brix.timer().items[0].loggedSeconds, 0);
});

test('work logs are listed by date range, and a bad range is refused', async (t) => {
  const brix = await standinFor(t, { demo: true });
  const { access_token: token } = brix.issueTokens();
  const all = (await api(brix, token, 'GET', '/api/ext/v1/me/worklogs?from=2000-01-01&to=2100-01-01')).json().items;
  assert.equal(all.length, 600);
  const day = all[0].date;
  const one = (await api(brix, token, 'GET', `/api/ext/v1/me/worklogs?from=${day}&to=${day}`)).json().items;
  assert.ok(one.length > 0 && one.every((i) => i.date === day));
  for (const q of ['from=2026-12-10&to=2026-12-01', 'from=2026-13-01&to=2026-12-31', 'to=2026-12-01']) {
    assert.equal((await api(brix, token, 'GET', `/api/ext/v1/me/worklogs?${q}`)).status, 400, q);
  }
  const noScope = brix.issueTokens('timer:write').access_token;
  assert.equal((await api(brix, noScope, 'GET', `/api/ext/v1/me/worklogs?from=${day}&to=${day}`)).status, 403);
  const work = (await api(brix, token, 'GET', '/api/ext/v1/me/work')).json();
  assert.deepEqual(Object.keys(work), ['planAvailable', 'plan', 'helpdesk']);
  assert.ok(work.plan.length > 0 && work.helpdesk.length > 0);
  assert.deepEqual(Object.keys(work.helpdesk[0]), ['node', 'requirement', 'solved', 'priority']);
  await request(`${brix.url}/api/ext/v1/me/work`).then((r) => assert.equal(r.status, 401));
});
