// Sign-in to brix: OAuth 2 authorization code with PKCE through the system
// browser and the native loopback listener, the access token in this window's
// memory and the refresh token in the credential store. Every window runs its
// own copy; the windows share only the stored refresh token and the user.
//
// Nothing here logs a redirect target, a code, the verifier, a token or a body
// of the token endpoint.
import { pageHost, type PageHost } from '../platform';
import { checkRedirect } from './auth_redirect';
import { AuthError, messageOf } from './brix_errors';
import { baseUrl, clientId, issuer, oauthScope, refreshTokenKey, userAgent } from './build_settings';
import { httpBridge } from './http_bridge';
import { logWarn } from './log';
import { registerOwnerCall, ownerCall } from './owner_calls';
import { codeChallengeS256, randomBase64Url } from './pkce';
import { isObject, nonEmptyText } from './values';

export { AuthError } from './brix_errors';

/** The token endpoint's JSON answer (fields read). */
export interface TokenResponse {
  access_token?: string;
  expires_in?: number;
  refresh_token?: string;
  scope?: string;
  error?: string;
  error_description?: string;
}

export interface UserInfo {
  id: string | number;
  /** Null when the server knows no name; views show what there is. */
  name: string | null;
  email: string | null;
}

const freshnessMarginMs = 30_000;
/** Every window hears who signed in (the user) or that the user signed out (null). */
const signedInUserEvent = 'vx:auth-user';
const defaultExpiresInSeconds = 900;

function formHeaders(agent: string): Record<string, string> {
  return { 'Content-Type': 'application/x-www-form-urlencoded', 'User-Agent': agent };
}

/** Reads a user record; null when it is not one. */
export function readUserInfo(value: unknown): UserInfo | null {
  if (!isObject(value)) return null;
  const o = value;
  const idOk = typeof o.id === 'string' || (typeof o.id === 'number' && Number.isFinite(o.id));
  if (!idOk || (typeof o.name !== 'string' && o.name !== null && o.name !== undefined)) return null;
  return {
    id: o.id as string | number,
    name: typeof o.name === 'string' ? o.name : null,
    email: typeof o.email === 'string' ? o.email : null,
  };
}

/**
 * Runs `work` while no other window of the program runs its own: every window
 * shares one origin, so the Web Locks API spans them all.
 */
export type RefreshLock = <T>(work: () => Promise<T>) => Promise<T>;

const refreshLockName = 'chronodeck-token-refresh';

function webRefreshLock(): RefreshLock {
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  if (!locks) return (work) => work();
  return <T>(work: () => Promise<T>) => locks.request(refreshLockName, work) as unknown as Promise<T>;
}

/** What one window's sign-in takes from its page. */
export interface SignInDeps {
  /** Commands (credential store, loopback listener, browser, HTTP) and the sign-in broadcast. */
  host: PageHost;
  /** Milliseconds since the epoch. */
  now: () => number;
  /** Fills the array with cryptographically strong random bytes (PKCE verifier, state). */
  randomBytes: (bytes: Uint8Array) => void;
  refreshLock: RefreshLock;
  userAgent: () => Promise<string>;
}

/** The page's own clock, random source, host and lock. */
export function pageSignInDeps(): SignInDeps {
  return {
    host: pageHost,
    now: () => Date.now(),
    randomBytes: (bytes) => void crypto.getRandomValues(bytes),
    refreshLock: webRefreshLock(),
    userAgent,
  };
}

export interface SignIn {
  obtainToken(force: boolean): Promise<string>;
  trySilentToken(): Promise<string | null>;
  refreshSilent(): Promise<string | null>;
  user(): UserInfo | null;
  logoutAndRevoke(): Promise<void>;
  cancel(): Promise<void>;
  hasFreshToken(): boolean;
  /** Another window signed out: drop this window's access token and user. */
  forget(): void;
}

/** One window's sign-in state and operations. */
export function createSignIn(deps: SignInDeps): SignIn {
  const { host, now, refreshLock } = deps;
  const httpRequest = httpBridge((cmd, args) => host.invoke(cmd, args));
  let accessToken: string | null = null;
  let tokenExpiresAt = 0;
  let signedInUser: UserInfo | null = null;
  let pendingLoginPort: number | null = null;
  let loginInFlight: Promise<string> | null = null;
  let silentInFlight: Promise<string | null> | null = null;

  const hasFreshToken = () => accessToken !== null && now() < tokenExpiresAt - freshnessMarginMs;

  /**
   * Token endpoint request. The status is not examined: OAuth errors arrive as
   * JSON; a body that is not a JSON object counts as a server error.
   */
  async function tokenRequest(params: URLSearchParams): Promise<TokenResponse> {
    const answer = await httpRequest('POST', `${baseUrl}/api/v1/oauth/token`, formHeaders(await deps.userAgent()), params.toString());
    try {
      const parsed: unknown = JSON.parse(answer.body);
      if (isObject(parsed)) return parsed as TokenResponse;
    } catch {
      // falls through to the server error below
    }
    return { error: 'server_error', error_description: `HTTP ${answer.status}` };
  }

  function broadcastUser(): void {
    if (!host.insideFramework) return;
    host.emit(signedInUserEvent, signedInUser).catch(() => undefined);
  }

  async function loadUser(token: string): Promise<void> {
    const answer = await httpRequest(
      'GET',
      `${baseUrl}/api/ext/v1/me`,
      { Authorization: `Bearer ${token}`, 'User-Agent': await deps.userAgent() },
      null,
    );
    if (answer.status !== 200) return;
    let user: UserInfo | null = null;
    try {
      user = readUserInfo(JSON.parse(answer.body));
    } catch {
      user = null;
    }
    if (!user) {
      logWarn('Načtení uživatele z brixu selhalo:', 'neplatná odpověď');
      return;
    }
    const previous = signedInUser;
    signedInUser = user;
    if (!previous || previous.id !== user.id) broadcastUser();
  }

  /** Takes a token answer up to storing its refresh token; the user is loaded apart. */
  async function takeTokenResponse(answer: TokenResponse): Promise<string> {
    const token = nonEmptyText(answer.access_token);
    if (!token) {
      throw new AuthError(nonEmptyText(answer.error_description) ?? nonEmptyText(answer.error) ?? 'brix nevrátil token.', nonEmptyText(answer.error));
    }
    const expiresIn = typeof answer.expires_in === 'number' && Number.isFinite(answer.expires_in)
      ? answer.expires_in
      : defaultExpiresInSeconds;
    accessToken = token;
    tokenExpiresAt = now() + expiresIn * 1000;
    const refreshToken = nonEmptyText(answer.refresh_token);
    if (refreshToken) {
      await host.invoke('secret_set', { key: refreshTokenKey, value: refreshToken }).catch((error) =>
        logWarn('Uložení refresh tokenu selhalo:', error),
      );
    }
    const scopes = typeof answer.scope === 'string' ? answer.scope.split(' ') : [];
    if (!scopes.includes('timer:write')) {
      logWarn('Token nemá scope timer:write – ovládání stopek nepůjde. Scope:', answer.scope);
    }
    return token;
  }

  async function acceptTokenResponse(answer: TokenResponse): Promise<string> {
    const token = await takeTokenResponse(answer);
    await loadUser(token);
    return token;
  }

  async function interactiveLogin(): Promise<string> {
    const verifier = randomBase64Url(48, deps.randomBytes);
    const challenge = await codeChallengeS256(verifier);
    const state = randomBase64Url(16, deps.randomBytes);
    const port = await host.invoke('oauth_listen');
    if (typeof port !== 'number' || !Number.isInteger(port) || port < 1 || port > 65535) {
      throw new AuthError('Přihlášení se nepodařilo spustit (neplatný port).');
    }
    pendingLoginPort = port;
    const redirectUri = `http://127.0.0.1:${port}/callback`;
    const query = new URLSearchParams([
      ['response_type', 'code'],
      ['client_id', clientId],
      ['redirect_uri', redirectUri],
      ['code_challenge', challenge],
      ['code_challenge_method', 'S256'],
      ['state', state],
      ['scope', oauthScope],
    ]);
    const redirect = host.invoke('oauth_redirect', { port });
    // Held unawaited while the browser opens; its rejection is handled below.
    redirect.catch(() => undefined);
    let target: unknown;
    try {
      try {
        await host.invoke('open_external', { url: `${baseUrl}/api/v1/oauth/authorize?${query.toString()}` });
      } catch (error) {
        // A browser that never opened would leave the listener waiting for two minutes.
        void host.invoke('oauth_cancel', { port }).catch(() => undefined);
        throw error;
      }
      target = await redirect;
    } finally {
      if (pendingLoginPort === port) pendingLoginPort = null;
    }
    if (typeof target !== 'string') throw new AuthError('brix nevrátil autorizační kód.');
    const code = checkRedirect(target, state, issuer);
    return acceptTokenResponse(
      await tokenRequest(
        new URLSearchParams([
          ['grant_type', 'authorization_code'],
          ['code', code],
          ['redirect_uri', redirectUri],
          ['code_verifier', verifier],
          ['client_id', clientId],
        ]),
      ),
    );
  }

  async function readStoredRefreshToken(): Promise<string | null> {
    try {
      return nonEmptyText(await host.invoke('secret_get', { key: refreshTokenKey })) ?? null;
    } catch {
      return null;
    }
  }

  /**
   * Refreshes with the stored refresh token. Windows take turns and read the
   * store inside their turn, so with a server that rotates refresh tokens a
   * window uses the token the previous one just saved instead of the spent one.
   * Null only when there is no stored token or the server refused it; any
   * other failure rejects (the caller is offline, not signed out).
   */
  async function storedTokenLogin(): Promise<string | null> {
    if (!host.insideFramework) return null;
    const token = await refreshLock(async () => {
      let stored = await readStoredRefreshToken();
      // A second round only when another sign-in replaced the refused token meanwhile.
      for (let round = 0; stored && round < 2; round += 1) {
        const answer = await tokenRequest(
          new URLSearchParams([
            ['grant_type', 'refresh_token'],
            ['refresh_token', stored],
            ['client_id', clientId],
          ]),
        );
        if (nonEmptyText(answer.access_token)) return takeTokenResponse(answer);
        if (answer.error !== 'invalid_grant' && answer.error !== 'invalid_client') {
          throw new AuthError(
            nonEmptyText(answer.error_description) ?? nonEmptyText(answer.error) ?? 'Obnova přihlášení selhala.',
            nonEmptyText(answer.error),
          );
        }
        const now = await readStoredRefreshToken();
        if (now === stored) {
          await host.invoke('secret_delete', { key: refreshTokenKey }).catch(() => undefined);
          return null;
        }
        stored = now;
      }
      return null;
    });
    if (token) await loadUser(token);
    return token;
  }

  function obtainToken(force: boolean): Promise<string> {
    if (!force && hasFreshToken()) return Promise.resolve(accessToken as string);
    if (!loginInFlight) {
      const acquisition = (async () => {
        const stored = await storedTokenLogin();
        if (stored) return stored;
        // Every failure of the browser sign-in is an AuthError (its text kept, "canceled"
        // included), so callers that retry on network failures never reopen the browser.
        return interactiveLogin().catch((error: unknown) => {
          throw error instanceof AuthError ? error : new AuthError(messageOf(error));
        });
      })();
      loginInFlight = acquisition;
      const forget = () => {
        if (loginInFlight === acquisition) loginInFlight = null;
      };
      acquisition.then(forget, forget);
    }
    return loginInFlight;
  }

  function trySilentToken(): Promise<string | null> {
    if (hasFreshToken()) return Promise.resolve(accessToken);
    if (!silentInFlight) {
      // A browser sign-in that fails means no token; a failed refresh passes
      // through, so the caller knows it is offline rather than signed out.
      const acquisition: Promise<string | null> = loginInFlight
        ? loginInFlight.catch(() => null)
        : storedTokenLogin();
      silentInFlight = acquisition;
      const forget = () => {
        if (silentInFlight === acquisition) silentInFlight = null;
      };
      acquisition.then(forget, forget);
    }
    return silentInFlight;
  }

  function refreshSilent(): Promise<string | null> {
    if (loginInFlight) return loginInFlight.catch(() => null);
    accessToken = null;
    return trySilentToken();
  }

  async function cancel(): Promise<void> {
    const port = pendingLoginPort;
    if (port !== null) await host.invoke('oauth_cancel', { port }).catch(() => undefined);
    pendingLoginPort = null;
    loginInFlight = null;
  }

  async function logoutAndRevoke(): Promise<void> {
    const stored = await readStoredRefreshToken();
    accessToken = null;
    tokenExpiresAt = 0;
    signedInUser = null;
    await host.invoke('secret_delete', { key: refreshTokenKey }).catch(() => undefined);
    if (stored) {
      try {
        await httpRequest(
          'POST',
          `${baseUrl}/api/v1/oauth/revoke`,
          formHeaders(await deps.userAgent()),
          new URLSearchParams([
            ['token', stored],
            ['client_id', clientId],
          ]).toString(),
        );
      } catch {
        // the token is gone from this machine either way
      }
    }
    broadcastUser();
  }

  return {
    obtainToken,
    trySilentToken,
    refreshSilent,
    user: () => signedInUser,
    logoutAndRevoke,
    cancel,
    hasFreshToken,
    forget() {
      accessToken = null;
      tokenExpiresAt = 0;
      signedInUser = null;
    },
  };
}

/** Puts a sign-in's operations into the named-call registry under the `auth.*` names. */
function registerSignInCalls(signIn: SignIn): void {
  registerOwnerCall('auth.ensureToken', () => signIn.obtainToken(false));
  registerOwnerCall('auth.forceRefresh', () => signIn.obtainToken(true));
  registerOwnerCall('auth.trySilent', () => signIn.trySilentToken());
  registerOwnerCall('auth.refreshSilent', () => signIn.refreshSilent());
  registerOwnerCall('auth.user', () => signIn.user());
  registerOwnerCall('auth.logout', () => signIn.logoutAndRevoke());
  registerOwnerCall('auth.cancel', () => signIn.cancel());
}

/** This window's sign-in, once `startSignIn` has built it. */
let windowSignIn: SignIn | null = null;
/** The user another window signed in or loaded, as it told every window. */
let sharedUser: UserInfo | null = null;

/**
 * Builds this window's sign-in, puts its operations under the `auth.*` names
 * and follows the other windows' sign-ins and sign-outs. The page's entry
 * calls it once, before anything asks for a token.
 */
export async function startSignIn(deps: SignInDeps = pageSignInDeps()): Promise<void> {
  if (windowSignIn) return;
  const signIn = createSignIn(deps);
  windowSignIn = signIn;
  registerSignInCalls(signIn);
  if (!deps.host.insideFramework) return;
  await deps.host
    .listen(signedInUserEvent, (payload) => {
      sharedUser = readUserInfo(payload);
      // After a sign-out no window may go on with the previous user's token.
      if (payload === null) signIn.forget();
    })
    .catch(() => undefined);
}

/** The sign-in as views and the API client use it; every call runs in the calling window. */
export const auth = {
  ensureToken: (): Promise<string> => ownerCall<string>('auth.ensureToken'),
  trySilent: (): Promise<string | null> => ownerCall<string | null>('auth.trySilent'),
  refreshSilent: (): Promise<string | null> => ownerCall<string | null>('auth.refreshSilent'),
  forceRefresh: (): Promise<string> => ownerCall<string>('auth.forceRefresh'),
  async ensureAuthenticated(): Promise<UserInfo> {
    await ownerCall('auth.ensureToken');
    const user = await ownerCall<UserInfo | null>('auth.user');
    if (!user) throw new AuthError('Nepodařilo se načíst uživatele z brixu.');
    sharedUser = user;
    return user;
  },
  currentUser(): UserInfo | null {
    return windowSignIn?.user() ?? sharedUser;
  },
  async refreshUser(): Promise<UserInfo | null> {
    sharedUser = await ownerCall<UserInfo | null>('auth.user');
    return windowSignIn?.user() ?? sharedUser;
  },
  isConfigured(): boolean {
    return baseUrl !== '' && clientId !== '';
  },
  cancel: (): Promise<void> => ownerCall<void>('auth.cancel'),
  logout: (): Promise<void> => ownerCall<void>('auth.logout'),
};
