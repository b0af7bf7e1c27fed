import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';

vi.mock('../platform', async () => (await import('./testing/fake_platform')).fakePlatform.module);

import { apiRequest } from './api_client';
import { brixApi } from './brix_api';
import { BrixError } from './brix_errors';
import { baseUrl } from './build_settings';
import { registerOwnerCall } from './owner_calls';
import { submitWithRetry } from './submit';
import { AuthError } from './auth';
import { registerApiCalls } from './connection';

// The named calls the views use (brix.request, brix.submit), as the page's entry registers them.
beforeAll(() => registerApiCalls());

type Answer = { status: number; body: string } | string;

/** Answers http_request from a queue; a text in the queue becomes a rejection. */
function serveAnswers(...answers: Answer[]): void {
  fake.on('http_request', () => {
    const next = answers.shift();
    if (next === undefined) throw 'no more answers';
    if (typeof next === 'string') throw next;
    return next;
  });
}

const requests = () => fake.callsOf('http_request').map((c) => c.args as {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string | null;
});

/** A sign-in stand-in that records which token calls were made. */
function fakeAuth(tokens: Partial<Record<string, () => Promise<string | null>>> = {}) {
  const used: string[] = [];
  const calls = {
    'auth.ensureToken': async () => 'tok-1',
    'auth.trySilent': async () => 'tok-1',
    'auth.forceRefresh': async () => 'tok-2',
    'auth.refreshSilent': async () => 'tok-2',
    ...tokens,
  };
  for (const [name, fn] of Object.entries(calls)) {
    registerOwnerCall(name, () => {
      used.push(name);
      return fn!();
    });
  }
  return used;
}

const snapshot = {
  computedAtEpochMs: 1,
  runningSinceEpochMs: null,
  notMeasuringSinceEpochMs: null,
  paused: false,
  dayCapSeconds: null,
  items: [],
};

beforeEach(() => {
  fake.reset();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('apiRequest', () => {
  it('sends the headers in order and parses the JSON answer', async () => {
    const used = fakeAuth();
    serveAnswers({ status: 200, body: '{"ok":true}' });
    await expect(apiRequest('POST', '/api/ext/v1/me/x', { body: { a: 1 }, headers: { 'Idempotency-Key': 'k' } })).resolves.toEqual({ ok: true });
    const [req] = requests();
    expect(req.url).toBe(`${baseUrl}/api/ext/v1/me/x`);
    expect(Object.entries(req.headers)).toEqual([
      ['Authorization', 'Bearer tok-1'],
      ['User-Agent', `Chronodeck/${__APP_VERSION__}`],
      ['Accept', 'application/json'],
      ['Idempotency-Key', 'k'],
      ['Content-Type', 'application/json'],
    ]);
    expect(req.body).toBe('{"a":1}');
    expect(used).toEqual(['auth.ensureToken']);
  });

  it('sends no body and no content type without a body', async () => {
    fakeAuth();
    serveAnswers({ status: 200, body: '[]' });
    await apiRequest('GET', '/p', { silent: true });
    expect(requests()[0].body).toBeNull();
    expect(requests()[0].headers).not.toHaveProperty('Content-Type');
  });

  it.each([
    ['interactive', false, ['auth.ensureToken', 'auth.forceRefresh']],
    ['silent', true, ['auth.trySilent', 'auth.refreshSilent']],
  ])('%s: after a 401 refreshes once and sends again with the new token', async (_n, silent, tokenCalls) => {
    const used = fakeAuth();
    serveAnswers({ status: 401, body: '' }, { status: 200, body: '{"n":2}' });
    await expect(apiRequest('GET', '/p', { silent })).resolves.toEqual({ n: 2 });
    expect(requests().map((r) => r.headers.Authorization)).toEqual(['Bearer tok-1', 'Bearer tok-2']);
    expect(used).toEqual(tokenCalls);
  });

  it('a second 401 is not retried and fails with its own problem', async () => {
    fakeAuth();
    serveAnswers({ status: 401, body: '' }, { status: 401, body: '{"type":"urn:brix:problem:x","title":"Token neplatí"}' });
    await expect(apiRequest('GET', '/p')).rejects.toMatchObject({ status: 401, message: 'Token neplatí', code: 'urn:brix:problem:x' });
    expect(requests()).toHaveLength(2);
  });

  it('a 401 whose refresh gives no token fails with the error of that answer', async () => {
    fakeAuth({ 'auth.refreshSilent': async () => null });
    serveAnswers({ status: 401, body: '{"detail":"Přihlášení vypršelo"}' });
    await expect(apiRequest('GET', '/p', { silent: true })).rejects.toMatchObject({ status: 401, message: 'Přihlášení vypršelo' });
    expect(requests()).toHaveLength(1);
  });

  it('a silent request while signed out fails with 401 unauthorized and asks nothing interactive', async () => {
    const used = fakeAuth({ 'auth.trySilent': async () => null });
    const error = await apiRequest('GET', '/p', { silent: true }).catch((e) => e);
    expect(error).toBeInstanceOf(BrixError);
    expect(error).toMatchObject({ message: 'Nejsi přihlášený do brixu.', status: 401, code: 'urn:brix:problem:unauthorized' });
    expect(used).toEqual(['auth.trySilent']);
    expect(requests()).toHaveLength(0);
  });

  it.each([
    ['detail first', 409, '{"type":"urn:brix:problem:conflict","title":"Konflikt","detail":"Není aktivní"}', 'Není aktivní', 'urn:brix:problem:conflict'],
    ['title without detail', 403, '{"type":"urn:brix:problem:permission-denied","title":"Zakázáno"}', 'Zakázáno', 'urn:brix:problem:permission-denied'],
    ['neither detail nor title', 500, '{"type":"urn:brix:problem:boom"}', 'HTTP 500', 'urn:brix:problem:boom'],
    ['JSON that is no object', 400, '[1]', 'HTTP 400', undefined],
    ['non-JSON 429', 429, 'slow down', 'Příliš mnoho požadavků na brix, zkus to za chvíli.', undefined],
    ['non-JSON 502', 502, '<html>bad gateway</html>', 'brix odpověděl HTTP 502.', undefined],
    ['JSON null', 503, 'null', 'brix odpověděl HTTP 503.', undefined],
    ['empty 404', 404, '', 'brix odpověděl HTTP 404.', undefined],
    ['3xx counts as failure', 302, '', 'brix odpověděl HTTP 302.', undefined],
  ])('answer outside 200-299: %s', async (_n, status, body, message, code) => {
    fakeAuth();
    serveAnswers({ status, body });
    const error = (await apiRequest('GET', '/p').catch((e: unknown) => e)) as BrixError;
    expect(error).toBeInstanceOf(BrixError);
    expect(error.name).toBe('BrixError');
    expect({ message: error.message, status: error.status, code: error.code }).toEqual({ message, status, code });
  });

  it.each([
    [204, ''],
    [200, ''],
  ])('%s with an empty body gives no value', async (status, body) => {
    fakeAuth();
    serveAnswers({ status, body });
    await expect(apiRequest('DELETE', '/p')).resolves.toBeUndefined();
  });

  it('a 200 body that is not JSON fails with the parse error', async () => {
    fakeAuth();
    serveAnswers({ status: 200, body: 'nope' });
    await expect(apiRequest('GET', '/p')).rejects.toBeInstanceOf(SyntaxError);
  });

  it('a native rejection passes through unchanged', async () => {
    fakeAuth();
    serveAnswers('error sending request: connection refused');
    await expect(apiRequest('GET', '/p')).rejects.toBe('error sending request: connection refused');
  });
});

describe('submitWithRetry', () => {
  const entries = [{ itemId: 5, seconds: 600, finish: true }];

  it('tries four times against 503s, 1, 2 and 4 s apart, with one idempotency key', async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    fakeAuth();
    const sentAt: number[] = [];
    fake.on('http_request', () => {
      sentAt.push(Date.now());
      return { status: 503, body: '{"title":"Údržba"}' };
    });
    const result = submitWithRetry(entries).catch((e) => e);
    await vi.advanceTimersByTimeAsync(10_000);
    const error = await result;
    expect(error).toMatchObject({ name: 'BrixError', status: 503, message: 'Údržba' });
    expect(sentAt.map((t) => t - sentAt[0])).toEqual([0, 1000, 3000, 7000]);
    const keys = requests().map((r) => r.headers['Idempotency-Key']);
    expect(new Set(keys).size).toBe(1);
    expect(keys[0]).toMatch(/^[0-9a-f-]{36}$/);
    expect(requests().every((r) => r.url === `${baseUrl}/api/ext/v1/me/timer/submit`)).toBe(true);
    expect(Object.keys(JSON.parse(requests()[0].body!))).toEqual(['timeZone', 'entries']);
    expect(warn.mock.calls.map((c) => c[0])).toEqual([1, 2, 3].map(
      (n) => `Odeslání času selhalo (pokus ${n}), zkouším znovu se stejným klíčem:`,
    ));
  });

  it('succeeds on a later attempt after a network failure and a 429', async () => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    fakeAuth();
    serveAnswers('connection reset', { status: 429, body: '' }, { status: 200, body: '{"timer":1}' });
    const result = submitWithRetry(entries);
    await vi.advanceTimersByTimeAsync(3000);
    await expect(result).resolves.toEqual({ timer: 1 });
  });

  it.each([
    ['409 idempotency in progress', { status: 409, body: '{"type":"urn:brix:problem:idempotency-in-progress","title":"Probíhá"}' },
      { status: 409, code: 'urn:brix:problem:idempotency-in-progress', message: 'Odeslání se nepodařilo ověřit – zkontroluj v brixu, jestli se čas zapsal.' }],
    ['400', { status: 400, body: '{"detail":"Špatný požadavek"}' }, { status: 400, message: 'Špatný požadavek' }],
  ])('fails at once on %s', async (_n, answer, expected) => {
    fakeAuth();
    serveAnswers(answer);
    await expect(submitWithRetry(entries)).rejects.toMatchObject(expected);
    expect(requests()).toHaveLength(1);
  });

  it('does not retry a sign-in failure', async () => {
    fakeAuth({ 'auth.ensureToken': async () => { throw new AuthError('canceled'); } });
    await expect(submitWithRetry(entries)).rejects.toMatchObject({ message: 'canceled' });
    expect(requests()).toHaveLength(0);
  });
});

describe('brixApi', () => {
  it('sends a command with timeZone as its last key and reads the snapshot', async () => {
    fakeAuth();
    serveAnswers({ status: 200, body: JSON.stringify(snapshot) });
    const timer = await brixApi.command({ command: 'resolve_idle', subtract: true, seconds: undefined });
    expect(timer.items).toEqual([]);
    const body = requests()[0].body!;
    expect(body).toBe(`{"command":"resolve_idle","subtract":true,"timeZone":${JSON.stringify(Intl.DateTimeFormat().resolvedOptions().timeZone)}}`);
  });

  it('refuses a malformed timer answer with a clear message', async () => {
    fakeAuth();
    serveAnswers({ status: 200, body: '{"items":"x"}' });
    await expect(brixApi.timer()).rejects.toThrow(/Neplatný stav stopek/);
  });

  it('asks for work logs with plain local dates', async () => {
    fakeAuth();
    serveAnswers({ status: 200, body: '{"items":[]}' });
    await expect(brixApi.workLogs('2026-03-01', '2026-03-31')).resolves.toEqual({ items: [] });
    expect(requests()[0].url).toBe(`${baseUrl}/api/ext/v1/me/worklogs?from=2026-03-01&to=2026-03-31`);
  });

  it.each([
    ['2026-3-1', '2026-03-31'],
    ['2026-02-30', '2026-03-01'],
    ['2026-03-01', '2026-03-31&to=x'],
    ['', '2026-03-31'],
  ])('refuses work-log dates %s – %s before any request', async (from, to) => {
    fakeAuth();
    await expect(brixApi.workLogs(from, to)).rejects.toThrow(/Neplatné období worklogů/);
    expect(requests()).toHaveLength(0);
  });

  it('reports presence with a silent token, deviceId first and timeZone last', async () => {
    const used = fakeAuth();
    serveAnswers({ status: 204, body: '' });
    await brixApi.reportDevicePresence('dev-1', { idleForSeconds: 120, awayForSeconds: null });
    const req = requests()[0];
    expect(req.method).toBe('PUT');
    expect(Object.keys(JSON.parse(req.body!))).toEqual(['deviceId', 'idleForSeconds', 'awayForSeconds', 'timeZone']);
    expect(used).toEqual(['auth.trySilent']);
  });
});
