// Settings compiled into the page for one deployment: release channel, OAuth
// client, server address. The sign-in, the API client and the live-event client
// all read them from here.
import { invoke, type PageHost } from '../platform';
import { trimmedText } from './values';

function stripTrailingSlashes(url: string): string {
  return url.replace(/\/+$/, '');
}

/**
 * The server address of a program run driven by WebDriver: the native side
 * gives a development build's pages a loopback test server in
 * `__CHRONODECK_BRIX_URL__`. Anything else, and anything in a release build,
 * is ignored.
 */
export function automationServerUrl(value: unknown, release: boolean): string {
  if (release || typeof value !== 'string') return '';
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return '';
  }
  const loopback = /^(127\.\d+\.\d+\.\d+|localhost|\[::1\])$/.test(url.hostname);
  const bare = url.username === '' && url.password === '' && url.search === '' && url.hash === '' && /^\/*$/.test(url.pathname);
  if (!loopback || !bare || (url.protocol !== 'http:' && url.protocol !== 'https:')) return '';
  return stripTrailingSlashes(value);
}

/** Release channel; trimmed, an empty value counts as "stable". */
export const CHANNEL: string = trimmedText(String(__CHANNEL__ ?? '')) ?? 'stable';
export const BRIX_CLIENT_ID: string = String(__BRIX_CLIENT_ID__ ?? '');
export const BRIX_URL: string =
  automationServerUrl((globalThis as { __CHRONODECK_BRIX_URL__?: unknown }).__CHRONODECK_BRIX_URL__, __RELEASE_BUILD__) ||
  String(__BRIX_URL__ ?? '');
/** Expected issuer of authorization responses; empty means the server base URL. */
export const BRIX_ISSUER: string = String(__BRIX_ISSUER__ ?? '');
/** Prefix of brix's short task links; the task number is appended directly. */
export const BRIX_SHORT_LINK_BASE: string = String(__BRIX_SHORT_LINK_BASE__ ?? '');

export const baseUrl: string = stripTrailingSlashes(BRIX_URL);
export const clientId: string = BRIX_CLIENT_ID;
export const issuer: string = stripTrailingSlashes(trimmedText(BRIX_ISSUER) ?? BRIX_URL);
export const isBeta: boolean = CHANNEL === 'beta';
export const oauthScope = 'worklogs:read timer:write';

/** Credential-store key of the refresh token; beta keeps its own so both channels can sign in side by side. */
export function refreshTokenKeyFor(beta: boolean): string {
  return beta ? 'brix_refresh_token_beta' : 'brix_refresh_token';
}
export const refreshTokenKey: string = refreshTokenKeyFor(isBeta);

export function productNameFor(beta: boolean): string {
  return beta ? 'ChronodeckBeta' : 'Chronodeck';
}

/** Removes trailing slashes, as every configured and received server address is compared without them. */
export { stripTrailingSlashes };

/**
 * The User-Agent sent with every server request: product name, a slash and the
 * program's version ("0.0.0" when the program cannot tell it), asked of the
 * host once.
 */
export function userAgentOf(invokeHost: PageHost['invoke']): () => Promise<string> {
  let text: Promise<string> | null = null;
  return () => {
    if (!text) {
      text = invokeHost('plugin:app|version')
        .then((v) => trimmedText(v) ?? '0.0.0')
        .catch(() => '0.0.0')
        .then((version) => `${productNameFor(isBeta)}/${version}`);
    }
    return text;
  };
}

/** This window's User-Agent, asked once per window. */
export const userAgent: () => Promise<string> = userAgentOf((cmd, args) => invoke(cmd, args));
