// Shared helpers of the stand-in's tests: real HTTP on 127.0.0.1.
import http from 'node:http';
import https from 'node:https';
import { createHash, randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { startStandin } from '../index.mjs';

/** Starts a stand-in for one test file (no TLS unless asked) and closes it afterwards. */
export async function standinFor(t, options = {}) {
  const brix = await startStandin({ https: false, ...options });
  t.after(() => brix.close());
  return brix;
}

/**
 * One request with node:http(s). Resolves {status, headers, body (Buffer), text, json()}
 * or rejects with the transport error. `ca` is a CA file path for https.
 */
export function request(url, { method = 'GET', headers = {}, body, ca } = {}) {
  return new Promise((resolve, reject) => {
    const target = new URL(url);
    const lib = target.protocol === 'https:' ? https : http;
    const req = lib.request(target, { method, headers, agent: false, ca: ca ? readFileSync(ca) : undefined }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const buf = Buffer.concat(chunks);
        resolve({ status: res.statusCode, headers: res.headers, body: buf, text: buf.toString('utf8'), json: () => JSON.parse(buf.toString('utf8')) });
      });
      res.on('error', reject);
      res.on('aborted', () => reject(Object.assign(new Error('aborted'), { received: Buffer.concat(chunks) })));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

export function api(brix, token, method, path, body, extraHeaders = {}) {
  const headers = { Authorization: `Bearer ${token}`, Accept: 'application/json', ...extraHeaders };
  let text;
  if (body !== undefined) {
    headers['Content-Type'] = 'application/json';
    text = JSON.stringify(body);
  }
  return request(`${brix.url}${path}`, { method, headers, body: text });
}

export function form(params) {
  return new URLSearchParams(params).toString();
}

export function tokenRequest(brix, params) {
  return request(`${brix.url}/api/v1/oauth/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: form(params),
  });
}

export function pkcePair() {
  const verifier = randomBytes(48).toString('base64url');
  return { verifier, challenge: createHash('sha256').update(verifier).digest('base64url') };
}

/** Calls the authorize endpoint as the browser would and answers the redirect's parameters. */
export async function authorize(brix, { challenge, state = 'st4te', redirectUri = 'http://127.0.0.1:53412/callback', scope } = {}) {
  const q = {
    response_type: 'code',
    client_id: brix.clientId,
    redirect_uri: redirectUri,
    code_challenge: challenge,
    code_challenge_method: 'S256',
    state,
  };
  if (scope !== undefined) q.scope = scope;
  const res = await request(`${brix.url}/api/v1/oauth/authorize?${form(q)}`);
  const location = res.headers.location ? new URL(res.headers.location) : null;
  return { res, location, params: location ? Object.fromEntries(location.searchParams) : null };
}

/** A full sign-in: authorize, then the code exchange. Answers the token endpoint's JSON. */
export async function signIn(brix, options = {}) {
  const { verifier, challenge } = pkcePair();
  const redirectUri = 'http://127.0.0.1:53412/callback';
  const { params } = await authorize(brix, { challenge, redirectUri, ...options });
  const res = await tokenRequest(brix, {
    grant_type: 'authorization_code',
    code: params.code,
    redirect_uri: redirectUri,
    code_verifier: verifier,
    client_id: brix.clientId,
  });
  return res.json();
}

/**
 * Opens a live-event stream and parses its events ({event, data}). `next(name)`
 * waits for the next event of that name after the last one it returned.
 */
export function openStream(url, headers) {
  return new Promise((resolve, reject) => {
    const events = [];
    let cursor = 0;
    let wake = () => {};
    const req = http.get(url, { headers: { Accept: 'text/event-stream', ...headers }, agent: false }, (res) => {
      let buffer = '';
      let pending = { event: null, data: [] };
      res.setEncoding('utf8');
      res.on('data', (chunk) => {
        buffer += chunk;
        let nl;
        while ((nl = buffer.indexOf('\n')) >= 0) {
          const line = buffer.slice(0, nl).replace(/\r$/, '');
          buffer = buffer.slice(nl + 1);
          if (line === '') {
            if (pending.data.length > 0) events.push({ event: pending.event ?? 'message', data: pending.data.join('\n') });
            pending = { event: null, data: [] };
          } else if (line.startsWith('event:')) pending.event = line.slice(6).trimStart();
          else if (line.startsWith('data:')) pending.data.push(line.slice(5).replace(/^ /, ''));
        }
        wake();
      });
      resolve({
        status: res.statusCode,
        headers: res.headers,
        events,
        async next(name, timeoutMs = 3000) {
          const deadline = Date.now() + timeoutMs;
          for (;;) {
            const i = events.findIndex((e, idx) => idx >= cursor && e.event === name);
            if (i >= 0) {
              cursor = i + 1;
              return events[i];
            }
            if (Date.now() >= deadline) throw new Error(`no ${name} event within ${timeoutMs} ms`);
            await new Promise((ok) => {
              wake = ok;
              setTimeout(ok, 50).unref();
            });
          }
        },
        close: () => req.destroy(),
      });
    });
    req.on('error', reject);
  });
}

export const timeZone = 'Europe/Prague';

/** Checks `check` every few milliseconds until it holds; fails after `timeoutMs`. */
export async function waitUntil(check, message, timeoutMs = 5000) {
  const until = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > until) throw new Error(`timed out waiting for ${message}`);
    await new Promise((r) => setTimeout(r, 5));
  }
}
