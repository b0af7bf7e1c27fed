// The control API under /__standin/: how tests script the stand-in. These
// requests are neither logged nor subject to scripted failures.
import { json, parseJsonBody } from './http-io.mjs';
import { badRequest, fail } from './problems.mjs';
import { readList, readNumber, readObject, readText, readUser, readWorkOverview, readWorklogItem } from './records.mjs';
import { readRule } from './fault-rules.mjs';
import { defaultScope, scopeSet } from './tokens.mjs';

export const controlPrefix = '/__standin/';

function body(r) {
  let v;
  try {
    v = parseJsonBody(r.body);
  } catch (e) {
    fail(badRequest(`body is not JSON: ${e.message}`));
  }
  if (v === null) return {};
  return readObject(v, 'body');
}

const ok = (extra = {}) => json(200, { ok: true, ...extra });

function requests(ctx, r) {
  if (r.method === 'DELETE') {
    ctx.log.clear();
    return ok();
  }
  const since = r.query.get('since');
  return json(200, ctx.log.list({ path: r.query.get('path'), method: r.query.get('method'), since: since ? Number(since) : 0 }));
}

function faults(ctx, r) {
  if (r.method === 'GET') return json(200, ctx.faults.list());
  if (r.method === 'DELETE') {
    ctx.faults.clear();
    return ok();
  }
  return json(200, { id: ctx.faults.add(readRule(body(r))) });
}

function pushEvent(ctx, r) {
  const b = body(r);
  if (b.raw !== undefined) return json(200, { delivered: ctx.events.writeRaw(Buffer.from(readText(b.raw, 'raw'), 'utf8')) });
  const name = readText(b.event, 'event', { maxLength: 200 });
  if (/[\r\n]/.test(name)) fail(badRequest('event must not contain a line break'));
  return json(200, { delivered: ctx.events.broadcast(name, b.data) });
}

function floodEvents(ctx, r) {
  const b = body(r);
  const count = readNumber(b.count, 'count', { min: 1, max: 10_000_000, integer: true });
  const names =
    b.events !== undefined
      ? readList(b.events, 'events').map((n, i) => readText(n, `events[${i}]`, { maxLength: 200 }))
      : [b.event === undefined ? 'timer.flood' : readText(b.event, 'event', { maxLength: 200 })];
  if (names.length === 0) fail(badRequest('events must not be empty'));
  if (names.some((n) => /[\r\n]/.test(n))) fail(badRequest('event must not contain a line break'));
  return json(200, { delivered: ctx.events.flood(names, b.data, count) });
}

function streamConfig(ctx, r) {
  const b = body(r);
  if (b.attachDevice !== undefined) {
    if (typeof b.attachDevice !== 'boolean') fail(badRequest('attachDevice must be true or false'));
    ctx.events.config.attachDevice = b.attachDevice;
  }
  if (b.reason !== undefined) ctx.events.config.reason = readText(b.reason, 'reason');
  if (b.afterReady !== undefined) {
    if (b.afterReady !== null && b.afterReady !== 'reconnect' && b.afterReady !== 'reauth') {
      fail(badRequest('afterReady must be "reconnect", "reauth" or null'));
    }
    ctx.events.config.afterReady = b.afterReady;
  }
  if (b.denied !== undefined) ctx.events.config.denied = readList(b.denied, 'denied').map((t, i) => readText(t, `denied[${i}]`));
  return json(200, ctx.events.config);
}

function timer(ctx, r) {
  if (r.method === 'GET') return json(200, ctx.timer.snapshot());
  const b = body(r);
  ctx.setTimer(b);
  const snapshot = ctx.timer.snapshot();
  if (b.notify !== false) ctx.announceTimer(snapshot);
  return json(200, snapshot);
}

function work(ctx, r) {
  const overview = readWorkOverview(body(r));
  ctx.work = overview;
  ctx.catalog.registerWork(overview);
  return ok();
}

function worklogs(ctx, r) {
  const b = body(r);
  const items = readList(b.items, 'items').map((v, i) => readWorklogItem(v, `items[${i}]`));
  if (b.append === true) for (const item of items) ctx.worklogs.add(item);
  else ctx.worklogs.replace(items);
  for (const item of items) ctx.catalog.register(item);
  if (b.notify !== false) ctx.announceWorklogs();
  return ok({ count: ctx.worklogs.items.length });
}

function user(ctx, r) {
  ctx.user = readUser(body(r));
  return json(200, ctx.user);
}

// A finished sign-in without the browser round trip.
function issueTokens(ctx, r) {
  const b = body(r);
  const scope = b.scope === undefined ? defaultScope : [...scopeSet(readText(b.scope, 'scope'))].join(' ');
  const { access, refresh } = ctx.tokens.issueSession({ scope, clientId: ctx.options.clientId });
  return json(200, { access_token: access.token, token_type: 'Bearer', expires_in: ctx.options.accessTtl, refresh_token: refresh.token, scope });
}

function expireTokens(ctx, r) {
  const b = body(r);
  const token = b.token === undefined ? undefined : readText(b.token, 'token');
  const hit = ctx.tokens.expireAccess(token);
  const reauthSent = b.reauth === false ? 0 : ctx.events.reauthFor(hit);
  return json(200, { expired: hit.length, reauthSent });
}

function tokenConfig(ctx, r) {
  if (r.method === 'POST') {
    const b = body(r);
    if (b.rotate !== undefined) {
      if (typeof b.rotate !== 'boolean') fail(badRequest('rotate must be true or false'));
      ctx.tokens.rotate = b.rotate;
    }
  }
  return json(200, { rotate: ctx.tokens.rotate });
}

function revokeTokens(ctx) {
  ctx.tokens.revokeAllRefresh();
  return ok();
}

function authorizeScript(ctx, r) {
  if (r.method === 'DELETE') {
    ctx.authorizeScripts = [];
    return ok();
  }
  const b = body(r);
  const script = { remaining: b.times === undefined ? 1 : readNumber(b.times, 'times', { min: 1, integer: true }) };
  for (const key of ['error', 'error_description', 'state', 'iss']) {
    if (b[key] !== undefined) script[key] = b[key] === null ? null : readText(b[key], key);
  }
  if (b.code !== undefined) {
    if (b.code !== false) fail(badRequest('code may only be false (leave the code out)'));
    script.code = false;
  }
  ctx.authorizeScripts.push(script);
  return ok();
}

function clock(ctx, r) {
  if (r.method === 'POST') ctx.clockOffsetMs = readNumber(body(r).offsetMs, 'offsetMs', { integer: true });
  return json(200, { offsetMs: ctx.clockOffsetMs, nowEpochMs: ctx.now() });
}

function rawStream(ctx, r) {
  const registered = ctx.rawStreams.register(body(r));
  return json(200, { ...registered, url: `${r.baseUrl}${registered.path}` });
}

function update(ctx, r) {
  if (r.method === 'DELETE') {
    ctx.releases.clear();
    return ok();
  }
  const registered = ctx.releases.register(body(r));
  return json(200, { ...registered, url: `${r.baseUrl}${registered.packagePath}` });
}

function reset(ctx, r) {
  const b = body(r);
  if (b.tokens !== undefined && typeof b.tokens !== 'boolean') fail(badRequest('tokens must be true or false'));
  ctx.reset({ tokens: b.tokens === true });
  return ok();
}

const table = {
  health: { GET: () => ok() },
  reset: { POST: reset },
  requests: { GET: requests, DELETE: requests },
  fail: { GET: faults, POST: faults, DELETE: faults },
  events: { POST: pushEvent },
  'events/flood': { POST: floodEvents },
  streams: { GET: (ctx) => json(200, ctx.events.list()) },
  'streams/close': { POST: (ctx) => json(200, { closed: ctx.events.closeAll() }) },
  'stream-config': { GET: (ctx) => json(200, ctx.events.config), POST: streamConfig },
  timer: { GET: timer, POST: timer },
  work: { GET: (ctx) => json(200, ctx.work), POST: work },
  worklogs: { POST: worklogs },
  user: { GET: (ctx) => json(200, ctx.user), POST: user },
  tokens: { POST: issueTokens },
  'tokens/expire': { POST: expireTokens },
  'tokens/revoke': { POST: revokeTokens },
  'tokens/config': { GET: tokenConfig, POST: tokenConfig },
  authorize: { POST: authorizeScript, DELETE: authorizeScript },
  clock: { GET: clock, POST: clock },
  presence: { GET: (ctx) => json(200, Object.fromEntries(ctx.presence)) },
  'raw-stream': { POST: rawStream },
  update: { POST: update, DELETE: update },
};

/** @returns the answer, or undefined when the path is no control path */
export function controlRoute(ctx, r) {
  const name = r.path.slice(controlPrefix.length);
  const entry = Object.hasOwn(table, name) ? table[name] : undefined;
  if (!entry) return undefined;
  const handler = entry[r.method];
  if (!handler) return { status: 405, headers: { Allow: Object.keys(entry).join(', ') }, body: '' };
  return handler(ctx, r);
}

