import { test } from 'node:test';
import assert from 'node:assert/strict';
import { api, authorize, form, pkcePair, request, signIn, standinFor, tokenRequest } from './helpers.mjs';

test('authorization code round trip with PKCE S256 signs the user in', async (t) => {
  const brix = await standinFor(t);
  const { verifier, challenge } = pkcePair();
  const redirectUri = 'http://127.0.0.1:53412/callback';
  const { res, location, params } = await authorize(brix, { challenge, redirectUri, state: 'abc' });

  assert.equal(res.status, 302);
  assert.equal(`${location.origin}${location.pathname}`, redirectUri);
  assert.deepEqual(Object.keys(params), ['code', 'state', 'iss']);
  assert.equal(params.state, 'abc');
  assert.equal(params.iss, brix.url);

  const tokens = await tokenRequest(brix, {
    grant_type: 'authorization_code',
    code: params.code,
    redirect_uri: redirectUri,
    code_verifier: verifier,
    client_id: brix.clientId,
  });
  assert.equal(tokens.status, 200);
  const body = tokens.json();
  assert.equal(body.token_type, 'Bearer');
  assert.equal(body.expires_in, 3600);
  assert.equal(body.scope, 'worklogs:read timer:write');
  assert.ok(body.refresh_token);

  const me = await api(brix, body.access_token, 'GET', '/api/ext/v1/me');
  assert.equal(me.status, 200);
  assert.deepEqual(Object.keys(me.json()), ['id', 'name', 'email']);
});

test('a code is refused for a wrong verifier or redirect, and is spent by the attempt', async (t) => {
  const brix = await standinFor(t);
  const redirectUri = 'http://127.0.0.1:50000/callback';
  const cases = [
    { name: 'wrong verifier', verifier: () => pkcePair().verifier, redirect: redirectUri },
    { name: 'verifier too short', verifier: () => 'abc', redirect: redirectUri },
    { name: 'other redirect', verifier: (v) => v, redirect: 'http://127.0.0.1:50001/callback' },
  ];
  for (const c of cases) {
    const { verifier, challenge } = pkcePair();
    const { params } = await authorize(brix, { challenge, redirectUri });
    const bad = await tokenRequest(brix, {
      grant_type: 'authorization_code',
      code: params.code,
      redirect_uri: c.redirect,
      code_verifier: c.verifier(verifier),
      client_id: brix.clientId,
    });
    assert.equal(bad.status, 400, c.name);
    assert.equal(bad.json().error, 'invalid_grant', c.name);
    const retry = await tokenRequest(brix, {
      grant_type: 'authorization_code',
      code: params.code,
      redirect_uri: redirectUri,
      code_verifier: verifier,
      client_id: brix.clientId,
    });
    assert.equal(retry.json().error, 'invalid_grant', `${c.name}: the code must not work a second time`);
  }
});

test('authorize refuses other clients and non-loopback redirects without redirecting', async (t) => {
  const brix = await standinFor(t);
  const { challenge } = pkcePair();
  for (const [clientId, redirectUri] of [
    ['someone-else', 'http://127.0.0.1:5000/callback'],
    [brix.clientId, 'http://evil.example/callback'],
    [brix.clientId, 'https://127.0.0.1:5000/callback'],
    [brix.clientId, 'http://127.0.0.1/callback'],
  ]) {
    const q = form({ response_type: 'code', client_id: clientId, redirect_uri: redirectUri, code_challenge: challenge, code_challenge_method: 'S256', state: 's' });
    const res = await request(`${brix.url}/api/v1/oauth/authorize?${q}`);
    assert.equal(res.status, 400, redirectUri);
    assert.equal(res.headers.location, undefined);
  }
});

test('authorize sends errors back to a good redirect; a scripted answer changes the redirect', async (t) => {
  const brix = await standinFor(t);
  const plain = await authorize(brix, { challenge: 'short' });
  assert.equal(plain.params.error, 'invalid_request');
  assert.equal(plain.params.state, 'st4te');

  brix.scriptAuthorize({ error: 'access_denied', error_description: 'Uživatel odmítl' });
  const refused = await authorize(brix, { challenge: pkcePair().challenge });
  assert.deepEqual(refused.params, { error: 'access_denied', error_description: 'Uživatel odmítl', state: 'st4te', iss: brix.url });

  brix.scriptAuthorize({ state: 'other', iss: 'https://elsewhere.example', code: false });
  const odd = await authorize(brix, { challenge: pkcePair().challenge });
  assert.deepEqual(odd.params, { state: 'other', iss: 'https://elsewhere.example' });

  const normal = await authorize(brix, { challenge: pkcePair().challenge });
  assert.ok(normal.params.code, 'a script applies once');
});

test('refresh grant gives a working access token; expiry answers 401 with a problem document', async (t) => {
  const brix = await standinFor(t);
  const first = await signIn(brix);
  brix.expireTokens();
  const expired = await api(brix, first.access_token, 'GET', '/api/ext/v1/me/timer');
  assert.equal(expired.status, 401);
  assert.equal(expired.headers['content-type'], 'application/problem+json');
  assert.equal(expired.json().type, 'urn:brix:problem:unauthorized');
  assert.match(expired.headers['www-authenticate'], /invalid_token/);

  const refreshed = await tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: first.refresh_token, client_id: brix.clientId });
  assert.equal(refreshed.status, 200);
  const body = refreshed.json();
  assert.notEqual(body.access_token, first.access_token);
  assert.equal(body.refresh_token, first.refresh_token);
  assert.equal((await api(brix, body.access_token, 'GET', '/api/ext/v1/me/timer')).status, 200);

  const missing = await request(`${brix.url}/api/ext/v1/me`);
  assert.equal(missing.status, 401);
});

test('revoking the refresh token ends the session: invalid_grant and 401', async (t) => {
  const brix = await standinFor(t);
  const session = await signIn(brix);
  const revoke = await request(`${brix.url}/api/v1/oauth/revoke`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: form({ token: session.refresh_token, client_id: brix.clientId }),
  });
  assert.equal(revoke.status, 200);

  const refused = await tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: session.refresh_token, client_id: brix.clientId });
  assert.equal(refused.status, 400);
  assert.equal(refused.json().error, 'invalid_grant');
  assert.equal((await api(brix, session.access_token, 'GET', '/api/ext/v1/me')).status, 401);

  const unknown = await tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: 'nope', client_id: brix.clientId });
  assert.equal(unknown.json().error, 'invalid_grant');
  const otherClient = await tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: session.refresh_token, client_id: 'x' });
  assert.equal(otherClient.status, 401);
  assert.equal(otherClient.json().error, 'invalid_client');
});

test('a pre-seeded refresh token and the configured client id and token lifetime are used', async (t) => {
  const brix = await standinFor(t, { refreshToken: 'seeded-token', clientId: 'brix_test', accessTtl: 60 });
  const res = await tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: 'seeded-token', client_id: 'brix_test' });
  assert.equal(res.status, 200);
  assert.equal(res.json().expires_in, 60);
  const wrongClient = await tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: 'seeded-token', client_id: 'chronodeck-desktop' });
  assert.equal(wrongClient.status, 401);
});

test('with rotation each refresh grant answers a new refresh token and spends the old one', async (t) => {
  const brix = await standinFor(t);
  const first = await signIn(brix);
  brix.rotateRefreshTokens();
  const refresh = (token) => tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: token, client_id: brix.clientId });
  const second = (await refresh(first.refresh_token)).json();
  assert.notEqual(second.refresh_token, first.refresh_token);
  assert.equal((await api(brix, second.access_token, 'GET', '/api/ext/v1/me/timer')).status, 200);
  const spent = await refresh(first.refresh_token);
  assert.equal(spent.status, 400);
  assert.equal(spent.json().error, 'invalid_grant');
  assert.equal((await refresh(second.refresh_token)).status, 200);

  brix.reset();
  const after = (await refresh((await signIn(brix)).refresh_token)).json();
  assert.equal((await refresh(after.refresh_token)).status, 200, 'reset turns rotation off');
});
