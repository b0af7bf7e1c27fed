import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';
import { createSignIn, type SignInDeps } from './auth';
import { checkRedirect } from './auth_redirect';
import { AuthError } from './brix_errors';
import { baseUrl, clientId, issuer, userAgentOf } from './build_settings';
import { codeChallengeS256 } from './pkce';

/** The test's clock; `createSignIn` reads it through its dependencies. */
let clock = 1_000_000;

/** The sign-in's dependencies: the recording host, the test's clock, a counting random source, no lock. */
function signInDeps(): SignInDeps {
  let next = 0;
  return {
    host: fake.module,
    now: () => clock,
    randomBytes: (bytes) => bytes.forEach((_, i) => (bytes[i] = next++ & 0xff)),
    refreshLock: (work) => work(),
    userAgent: userAgentOf(fake.module.invoke),
  };
}

const newSignIn = () => createSignIn(signInDeps());

interface HttpArgs {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: string | null;
}

const user = { id: 42, name: 'Jana Nováková', email: 'jana@example.com' };

/** A token endpoint, user endpoint and revoke endpoint answering like brix. */
function serveBrix(tokenAnswer: (form: URLSearchParams) => { status: number; body: unknown } = () => ({
  status: 200,
  body: { access_token: 'access-1', expires_in: 3600, refresh_token: 'refresh-2', scope: 'worklogs:read timer:write' },
})): void {
  fake.on('http_request', (a) => {
    const args = a as unknown as HttpArgs;
    if (args.url === `${baseUrl}/api/v1/oauth/token`) {
      const answer = tokenAnswer(new URLSearchParams(args.body ?? ''));
      return { status: answer.status, body: typeof answer.body === 'string' ? answer.body : JSON.stringify(answer.body) };
    }
    if (args.url === `${baseUrl}/api/ext/v1/me`) return { status: 200, body: JSON.stringify(user) };
    if (args.url === `${baseUrl}/api/v1/oauth/revoke`) return { status: 200, body: '' };
    return { status: 404, body: '' };
  });
}

function keyring(initial: Record<string, string> = {}): Map<string, string> {
  const store = new Map(Object.entries(initial));
  fake.on('secret_get', (a) => store.get(a.key as string) ?? null);
  fake.on('secret_set', (a) => void store.set(a.key as string, a.value as string));
  fake.on('secret_delete', (a) => void store.delete(a.key as string));
  return store;
}

/** The loopback listener: hands out a port and lets the test answer the redirect. */
function loopback(port = 53412) {
  let answer!: { resolve: (target: string) => void; reject: (reason: string) => void };
  fake.on('oauth_listen', () => port);
  fake.on('oauth_redirect', () => new Promise((resolve, reject) => (answer = { resolve, reject })));
  fake.on('oauth_cancel', () => {
    answer.reject('canceled');
    return null;
  });
  fake.on('open_external', () => null);
  const authorizeUrl = () => new URL(fake.callsOf('open_external').at(-1)!.args.url as string);
  return {
    authorizeUrl,
    /** Redirect back with the given parameters (state defaults to the one sent). */
    redirect(params: Record<string, string | undefined> = {}) {
      const state = authorizeUrl().searchParams.get('state')!;
      const all = { code: 'the-code', state, iss: issuer, ...params };
      const query = Object.entries(all).filter(([, v]) => v !== undefined) as Array<[string, string]>;
      answer.resolve(`/callback?${new URLSearchParams(query).toString()}`);
    },
    reject(reason: string) {
      answer.reject(reason);
    },
  };
}

/** Waits until the browser has been opened `count` times in all. */
const browserOpened = (count = 1) =>
  vi.waitFor(() => expect(fake.callsOf('open_external')).toHaveLength(count));
const tokenCalls = () => fake.callsOf('http_request').filter((c) => (c.args.url as string).endsWith('/oauth/token'));
const formOf = (call: { args: Record<string, unknown> }) => [...new URLSearchParams(call.args.body as string)];

beforeEach(() => {
  fake.reset();
  clock = 1_000_000;
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('PKCE and form encoding', () => {
  it('derives the S256 challenge of the RFC 7636 example verifier', async () => {
    expect(await codeChallengeS256('dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk')).toBe(
      'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM',
    );
  });

  it('sends the token body form-encoded: blanks as "+", only letters, digits and * - . _ left as they are', async () => {
    keyring({ brix_refresh_token: 'a b:/?&=~*-._č' });
    serveBrix();
    await newSignIn().trySilentToken();
    expect(tokenCalls()[0].args.body).toBe(
      `grant_type=refresh_token&refresh_token=a+b%3A%2F%3F%26%3D%7E*-._%C4%8D&client_id=${encodeURIComponent(clientId)}`,
    );
  });
});

describe('browser sign-in', () => {
  it('opens the authorize URL with the query in order, then exchanges the code with the verifier', async () => {
    keyring();
    serveBrix();
    const loop = loopback(53412);
    const signIn = newSignIn();
    const token = signIn.obtainToken(false);
    await browserOpened();

    // the redirect wait is started before the browser opens
    const order = fake.calls.map((c) => c.cmd).filter((c) => c.startsWith('oauth_') || c === 'open_external');
    expect(order).toEqual(['oauth_listen', 'oauth_redirect', 'open_external']);

    const raw = fake.callsOf('open_external')[0].args.url as string;
    expect(raw.startsWith(`${baseUrl}/api/v1/oauth/authorize?response_type=code&client_id=`)).toBe(true);
    expect(raw).toContain('&redirect_uri=http%3A%2F%2F127.0.0.1%3A53412%2Fcallback&code_challenge=');
    expect(raw.endsWith('&scope=worklogs%3Aread+timer%3Awrite')).toBe(true);
    const query = loop.authorizeUrl().searchParams;
    expect([...query.keys()]).toEqual([
      'response_type', 'client_id', 'redirect_uri', 'code_challenge', 'code_challenge_method', 'state', 'scope',
    ]);
    expect(query.get('client_id')).toBe(clientId);
    expect(query.get('code_challenge_method')).toBe('S256');
    expect(query.get('state')).toMatch(/^[A-Za-z0-9_-]{22}$/);

    loop.redirect();
    await expect(token).resolves.toBe('access-1');

    const exchange = formOf(tokenCalls()[0]);
    expect(exchange.map(([k]) => k)).toEqual(['grant_type', 'code', 'redirect_uri', 'code_verifier', 'client_id']);
    const form = new Map(exchange);
    expect(form.get('grant_type')).toBe('authorization_code');
    expect(form.get('code')).toBe('the-code');
    expect(form.get('redirect_uri')).toBe('http://127.0.0.1:53412/callback');
    const verifier = form.get('code_verifier')!;
    expect(verifier).toMatch(/^[A-Za-z0-9_-]{64}$/);
    expect(await codeChallengeS256(verifier)).toBe(query.get('code_challenge'));
    expect(tokenCalls()[0].args.headers).toEqual({
      'Content-Type': 'application/x-www-form-urlencoded',
      'User-Agent': `Chronodeck/${__APP_VERSION__}`,
    });
    expect(signIn.user()).toEqual(user);
    expect(fake.emitted).toEqual([{ event: 'vx:auth-user', payload: user }]);
  });

  it('shares one browser sign-in among concurrent callers, silent ones included', async () => {
    keyring();
    serveBrix();
    const loop = loopback();
    const signIn = newSignIn();
    const a = signIn.obtainToken(false);
    const b = signIn.obtainToken(true);
    await browserOpened();
    const silent = signIn.trySilentToken();
    loop.redirect();
    expect(await Promise.all([a, b, silent])).toEqual(['access-1', 'access-1', 'access-1']);
    expect(fake.callsOf('oauth_listen')).toHaveLength(1);
  });

  it('rejects a redirect with the wrong state and never exchanges the code', async () => {
    keyring();
    serveBrix();
    const loop = loopback();
    const signIn = newSignIn();
    const token = signIn.obtainToken(false);
    await browserOpened();
    loop.redirect({ state: 'forged' });
    await expect(token).rejects.toMatchObject({ name: 'AuthError', message: 'Neplatný state v OAuth odpovědi.' });
    expect(tokenCalls()).toHaveLength(0);
  });

  it('cancel rejects the waiting callers with "canceled" and the next call starts afresh', async () => {
    keyring();
    serveBrix();
    loopback(50001);
    const signIn = newSignIn();
    const first = signIn.obtainToken(false);
    await browserOpened();
    await signIn.cancel();
    await expect(first).rejects.toMatchObject({ message: 'canceled' });
    expect(fake.callsOf('oauth_cancel')[0].args).toEqual({ port: 50001 });

    const loop = loopback(50002);
    const second = signIn.obtainToken(false);
    await browserOpened(2);
    loop.redirect();
    await expect(second).resolves.toBe('access-1');
    expect(fake.callsOf('oauth_listen')).toHaveLength(2);
  });

  it('passes a loopback time-out through with its text', async () => {
    keyring();
    const loop = loopback();
    const signIn = newSignIn();
    const token = signIn.obtainToken(false);
    await browserOpened();
    loop.reject('Přihlášení vypršelo (nepřišlo přesměrování).');
    await expect(token).rejects.toMatchObject({ message: 'Přihlášení vypršelo (nepřišlo přesměrování).' });
  });
});

describe('checkRedirect', () => {
  const state = 'expected-state';
  const ok = (extra: string) => `/callback?code=c1&state=${state}${extra}`;
  it.each([
    ['error wins over a wrong state', '/callback?error=access_denied&error_description=Zam%C3%ADtnuto&state=x', 'brix odmítl přihlášení: Zamítnuto'],
    ['error without description', '/callback?error=access_denied', 'brix odmítl přihlášení: access_denied'],
    ['wrong state', '/callback?code=c1&state=other', 'Neplatný state v OAuth odpovědi.'],
    ['no state', '/callback?code=c1', 'Neplatný state v OAuth odpovědi.'],
    ['no query at all', '/callback', 'Neplatný state v OAuth odpovědi.'],
    ['foreign issuer', ok('&iss=https%3A%2F%2Fevil.example'), 'Neočekávaný vydavatel přihlášení: https://evil.example'],
    ['no code', `/callback?state=${state}`, 'brix nevrátil autorizační kód.'],
    ['empty code', `/callback?code=&state=${state}`, 'brix nevrátil autorizační kód.'],
  ])('%s', (_name, target, message) => {
    let thrown: unknown;
    try {
      checkRedirect(target, state, 'https://brix.example');
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(AuthError);
    expect((thrown as Error).message).toBe(message);
  });

  it.each([
    ['issuer itself', ok('&iss=https%3A%2F%2Fbrix.example')],
    ['issuer with a trailing slash', ok('&iss=https%3A%2F%2Fbrix.example%2F')],
    ['no iss', ok('')],
    ['text after a second "?" is not read', `${ok('')}?state=other`],
  ])('accepts: %s', (_name, target) => {
    expect(checkRedirect(target, state, 'https://brix.example')).toBe('c1');
  });

  it('gives the error code with the refusal', () => {
    expect(() => checkRedirect('/callback?error=access_denied', state, 'x')).toThrow(
      expect.objectContaining({ code: 'access_denied' }),
    );
  });
});

describe('stored refresh token', () => {
  it('signs in silently, stores the rotated refresh token and reuses the access token until 30 s before expiry', async () => {
    const store = keyring({ brix_refresh_token: 'refresh-1' });
    serveBrix();
    const signIn = newSignIn();
    await expect(signIn.trySilentToken()).resolves.toBe('access-1');
    const refresh = formOf(tokenCalls()[0]);
    expect(refresh).toEqual([
      ['grant_type', 'refresh_token'],
      ['refresh_token', 'refresh-1'],
      ['client_id', clientId],
    ]);
    expect(store.get('brix_refresh_token')).toBe('refresh-2');
    expect(signIn.user()).toEqual(user);

    clock = 1_000_000 + 3_569_999;
    await signIn.obtainToken(false);
    expect(tokenCalls()).toHaveLength(1);
    clock = 1_000_000 + 3_570_000;
    await signIn.obtainToken(false);
    expect(tokenCalls()).toHaveLength(2);
    expect(fake.callsOf('oauth_listen')).toHaveLength(0);
  });

  it('counts an answer without expires_in as valid for 900 seconds', async () => {
    clock = 0;
    keyring({ brix_refresh_token: 'r' });
    serveBrix(() => ({ status: 200, body: { access_token: 'a', scope: 'timer:write' } }));
    const signIn = newSignIn();
    await signIn.trySilentToken();
    clock = 869_999;
    expect(signIn.hasFreshToken()).toBe(true);
    clock = 870_000;
    expect(signIn.hasFreshToken()).toBe(false);
  });

  it('deletes a token refused with invalid_grant; silent gives null, ensureToken opens the browser', async () => {
    const store = keyring({ brix_refresh_token: 'stale' });
    serveBrix(() => ({ status: 400, body: { error: 'invalid_grant' } }));
    const signIn = newSignIn();
    await expect(signIn.trySilentToken()).resolves.toBeNull();
    expect(store.has('brix_refresh_token')).toBe(false);

    store.set('brix_refresh_token', 'stale');
    loopback();
    void signIn.obtainToken(false).catch(() => undefined);
    await browserOpened();
    expect(fake.callsOf('open_external')).toHaveLength(1);
    await signIn.cancel();
  });

  it('keeps a token that another sign-in stored while the refused one was on its way, and uses it', async () => {
    const store = keyring({ brix_refresh_token: 'spent' });
    serveBrix((form) => {
      if (form.get('refresh_token') !== 'spent') return { status: 200, body: { access_token: 'access-new', refresh_token: 'next' } };
      store.set('brix_refresh_token', 'saved-meanwhile');
      return { status: 400, body: { error: 'invalid_grant' } };
    });
    await expect(newSignIn().trySilentToken()).resolves.toBe('access-new');
    expect(tokenCalls().map((c) => new URLSearchParams(c.args.body as string).get('refresh_token'))).toEqual(['spent', 'saved-meanwhile']);
    expect(store.get('brix_refresh_token')).toBe('next');
  });

  it.each([
    ['other OAuth error', { status: 400, body: { error: 'temporarily_unavailable', error_description: 'Zkus později' } }, 'Zkus později', 'temporarily_unavailable'],
    ['error code only', { status: 400, body: { error: 'invalid_request' } }, 'invalid_request', 'invalid_request'],
    ['body that is not JSON', { status: 502, body: '<html>' }, 'HTTP 502', 'server_error'],
  ])('a refused refresh (%s) rejects ensureToken and trySilent, keeps the token and opens no browser', async (_n, answer, message, code) => {
    const store = keyring({ brix_refresh_token: 'r' });
    serveBrix(() => answer);
    loopback();
    const signIn = newSignIn();
    await expect(signIn.obtainToken(false)).rejects.toMatchObject({ name: 'AuthError', message, code });
    expect(fake.callsOf('open_external')).toHaveLength(0);
    // Offline, not signed out: the caller retries later with the same stored token.
    await expect(signIn.trySilentToken()).rejects.toMatchObject({ name: 'AuthError', message, code });
    expect(store.get('brix_refresh_token')).toBe('r');
  });

  it('outside the program gives null and broadcasts nothing', async () => {
    fake.insideFramework = false;
    keyring({ brix_refresh_token: 'r' });
    serveBrix();
    await expect(newSignIn().trySilentToken()).resolves.toBeNull();
    expect(fake.calls.filter((c) => c.cmd !== 'plugin:app|version')).toEqual([]);
    expect(fake.emitted).toEqual([]);
  });

  it('logs neither tokens nor the stored refresh token, and warns about a missing timer scope', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const info = vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    keyring({ brix_refresh_token: 'refresh-secret' });
    fake.on('secret_set', () => {
      throw 'keyring locked';
    });
    serveBrix(() => ({ status: 200, body: { access_token: 'access-secret', refresh_token: 'refresh-new-secret', scope: 'worklogs:read' } }));
    await newSignIn().trySilentToken();
    const logged = JSON.stringify([...warn.mock.calls, ...info.mock.calls, ...error.mock.calls]);
    expect(logged).toContain('Uložení refresh tokenu selhalo:');
    expect(logged).toContain('Token nemá scope timer:write – ovládání stopek nepůjde. Scope:');
    expect(logged).not.toMatch(/secret/);
  });
});

describe('start', () => {
  it('importing registers and listens to nothing; the start registers the auth.* calls and follows the broadcast', async () => {
    vi.resetModules();
    const { auth, startSignIn } = await import('./auth');
    await expect(auth.trySilent()).rejects.toThrow('Owner call auth.trySilent is not registered');
    expect(fake.calls).toEqual([]);
    keyring({ brix_refresh_token: 'refresh-1' });
    serveBrix();
    await startSignIn(signInDeps());
    await expect(auth.trySilent()).resolves.toBe('access-1');
    fake.deliver('vx:auth-user', { id: 5, name: 'Eva', email: null });
    expect(auth.currentUser()).toEqual(user);
    // A window without a sign-in of its own shows the user another window broadcast.
    vi.resetModules();
    const other = await import('./auth');
    await other.startSignIn(signInDeps());
    fake.deliver('vx:auth-user', { id: 5, name: 'Eva', email: null });
    expect(other.auth.currentUser()).toEqual({ id: 5, name: 'Eva', email: null });
  });
});

describe('sign-out', () => {
  it("another window's sign-out drops this window's access token and user", async () => {
    keyring({ brix_refresh_token: 'refresh-1' });
    serveBrix();
    vi.resetModules();
    const { auth, startSignIn } = await import('./auth');
    await startSignIn(signInDeps());
    await expect(auth.trySilent()).resolves.toBe('access-1');
    expect(auth.currentUser()).toMatchObject({ id: 42 });
    fake.deliver('vx:auth-user', null);
    expect(auth.currentUser()).toBeNull();
    // Not the cached token: the next caller asks the server, which now finds no stored token.
    keyring();
    await expect(auth.trySilent()).resolves.toBeNull();
  });

  it('forgets the token, deletes and revokes the stored one and broadcasts null', async () => {
    const store = keyring({ brix_refresh_token: 'refresh-1' });
    serveBrix();
    const signIn = newSignIn();
    await signIn.trySilentToken();
    fake.emitted.length = 0;
    const storedNow = store.get('brix_refresh_token');

    await signIn.logoutAndRevoke();
    expect(store.size).toBe(0);
    const revoke = fake.callsOf('http_request').find((c) => (c.args.url as string).endsWith('/api/v1/oauth/revoke'))!;
    expect(revoke.args.method).toBe('POST');
    expect(formOf(revoke)).toEqual([
      ['token', storedNow],
      ['client_id', clientId],
    ]);
    expect(signIn.user()).toBeNull();
    expect(signIn.hasFreshToken()).toBe(false);
    expect(fake.emitted).toEqual([{ event: 'vx:auth-user', payload: null }]);
  });

  it('revokes nothing when no token is stored, and a failed revoke does not fail the sign-out', async () => {
    keyring();
    fake.on('http_request', () => {
      throw 'offline';
    });
    await newSignIn().logoutAndRevoke();
    expect(fake.callsOf('http_request')).toHaveLength(0);
    keyring({ brix_refresh_token: 'x' });
    await expect(newSignIn().logoutAndRevoke()).resolves.toBeUndefined();
  });
});
