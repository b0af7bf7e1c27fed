// OAuth 2 endpoints: authorization code with PKCE (S256) for a loopback
// redirect, the token endpoint (code and refresh-token grants) and revocation.
import { createHash } from 'node:crypto';
import { json, text } from './http-io.mjs';
import { defaultScope, scopeSet } from './tokens.mjs';

export const authorizePath = '/api/v1/oauth/authorize';
export const tokenPath = '/api/v1/oauth/token';
export const revokePath = '/api/v1/oauth/revoke';

const supportedScopes = new Set(['worklogs:read', 'timer:write']);
const loopbackHosts = new Set(['127.0.0.1', '[::1]', 'localhost']);

function oauthError(status, error, description) {
  return json(status, { error, error_description: description }, { 'Cache-Control': 'no-store', Pragma: 'no-cache' });
}

// Only a native app's loopback listener may receive codes from this server.
function loopbackRedirect(value) {
  let url;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' || !loopbackHosts.has(url.hostname) || url.port === '' || url.hash) return null;
  return url;
}

function redirect(target, params) {
  const url = new URL(target.href);
  for (const [k, v] of params) if (v !== null && v !== undefined) url.searchParams.append(k, v);
  return {
    status: 302,
    headers: { Location: url.href, 'Cache-Control': 'no-store', 'Content-Type': 'text/plain; charset=utf-8' },
    body: `Redirecting to ${url.href}\n`,
  };
}

function challengeOf(verifier) {
  return createHash('sha256').update(verifier, 'utf8').digest('base64url');
}

function isFormBody(r) {
  return (r.headers['content-type'] ?? '').split(';')[0].trim().toLowerCase() === 'application/x-www-form-urlencoded';
}

function tokenAnswer(ctx, access, refresh) {
  return json(
    200,
    {
      access_token: access.token,
      token_type: 'Bearer',
      expires_in: ctx.options.accessTtl,
      refresh_token: refresh.token,
      scope: refresh.scope,
    },
    { 'Cache-Control': 'no-store', Pragma: 'no-cache' },
  );
}

function authorize(ctx, r) {
  const q = r.query;
  if (q.get('client_id') !== ctx.options.clientId) {
    return text(400, 'invalid_client: unknown client_id\n');
  }
  const target = loopbackRedirect(q.get('redirect_uri') ?? '');
  if (!target) return text(400, 'invalid_request: redirect_uri must be an http loopback address with a port\n');

  const state = q.get('state');
  const iss = r.baseUrl;
  const refuse = (error, description) => redirect(target, [['error', error], ['error_description', description], ['state', state], ['iss', iss]]);
  if (q.get('response_type') !== 'code') return refuse('unsupported_response_type', 'response_type must be code');
  if (q.get('code_challenge_method') !== 'S256') return refuse('invalid_request', 'code_challenge_method must be S256');
  if (!/^[A-Za-z0-9_-]{43}$/.test(q.get('code_challenge') ?? '')) return refuse('invalid_request', 'code_challenge must be a base64url SHA-256 digest');
  const scope = q.get('scope') ?? defaultScope;
  const unknown = [...scopeSet(scope)].filter((s) => !supportedScopes.has(s));
  if (unknown.length > 0) return refuse('invalid_scope', `unknown scope ${unknown.join(' ')}`);

  const script = ctx.takeAuthorizeScript();
  if (script?.error) {
    return redirect(target, [
      ['error', script.error],
      ['error_description', script.error_description],
      ['state', script.state === undefined ? state : script.state],
      ['iss', script.iss === undefined ? iss : script.iss],
    ]);
  }
  const code = ctx.tokens.issueCode({
    clientId: ctx.options.clientId,
    redirectUri: q.get('redirect_uri'),
    codeChallenge: q.get('code_challenge'),
    scope: [...scopeSet(scope)].join(' '),
  });
  return redirect(target, [
    ['code', script?.code === false ? null : code],
    ['state', script?.state === undefined ? state : script.state],
    ['iss', script?.iss === undefined ? iss : script.iss],
  ]);
}

function token(ctx, r) {
  if (!isFormBody(r)) return oauthError(400, 'invalid_request', 'body must be application/x-www-form-urlencoded');
  const p = new URLSearchParams(r.body.toString('utf8'));
  const clientId = p.get('client_id');
  if (clientId !== ctx.options.clientId) return oauthError(401, 'invalid_client', 'unknown client_id');

  const grant = p.get('grant_type');
  if (grant === 'authorization_code') {
    const code = p.get('code');
    const verifier = p.get('code_verifier');
    const redirectUri = p.get('redirect_uri');
    if (!code || !verifier || !redirectUri) return oauthError(400, 'invalid_request', 'code, redirect_uri and code_verifier are required');
    const record = ctx.tokens.takeCode(code);
    if (!record) return oauthError(400, 'invalid_grant', 'authorization code is unknown, used or expired');
    if (record.clientId !== clientId) return oauthError(400, 'invalid_grant', 'code was issued to another client');
    if (record.redirectUri !== redirectUri) return oauthError(400, 'invalid_grant', 'redirect_uri differs from the authorization request');
    if (!/^[A-Za-z0-9._~-]{43,128}$/.test(verifier) || challengeOf(verifier) !== record.codeChallenge) {
      return oauthError(400, 'invalid_grant', 'PKCE verification failed');
    }
    const { access, refresh } = ctx.tokens.issueSession({ scope: record.scope, clientId });
    return tokenAnswer(ctx, access, refresh);
  }
  if (grant === 'refresh_token') {
    const given = p.get('refresh_token');
    if (!given) return oauthError(400, 'invalid_request', 'refresh_token is required');
    const refresh = ctx.tokens.liveRefresh(given, clientId);
    if (!refresh) return oauthError(400, 'invalid_grant', 'refresh token is unknown or revoked');
    const next = ctx.tokens.successorOf(refresh);
    return tokenAnswer(ctx, ctx.tokens.issueAccess(next), next);
  }
  return oauthError(400, 'unsupported_grant_type', 'grant_type must be authorization_code or refresh_token');
}

function revoke(ctx, r) {
  if (!isFormBody(r)) return oauthError(400, 'invalid_request', 'body must be application/x-www-form-urlencoded');
  const p = new URLSearchParams(r.body.toString('utf8'));
  if (p.get('client_id') !== ctx.options.clientId) return oauthError(401, 'invalid_client', 'unknown client_id');
  const given = p.get('token');
  if (!given) return oauthError(400, 'invalid_request', 'token is required');
  // Unknown tokens are answered like known ones, so revocation reveals nothing.
  ctx.tokens.revoke(given);
  return { status: 200, headers: { 'Cache-Control': 'no-store' }, body: '' };
}

export const oauthRouteTable = [
  { method: 'GET', path: authorizePath, handle: authorize },
  { method: 'POST', path: tokenPath, handle: token },
  { method: 'POST', path: revokePath, handle: revoke },
];
