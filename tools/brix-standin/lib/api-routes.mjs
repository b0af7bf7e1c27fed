// The brix REST API under /api/ext/v1/ and the live-event stream.
import { handled, isJsonContentType, json, noContent, parseJsonBody } from './http-io.mjs';
import { badRequest, fail, problem, problemTypes } from './problems.mjs';
import { isDateText } from './local-days.mjs';
import { readNumber, readObject, readText, readTimeZone } from './records.mjs';
import { applyTimerCommand } from './timer-commands.mjs';
import { scopeSet } from './tokens.mjs';

const base = '/api/ext/v1';

/**
 * The access record of the request's bearer token; answers 401 when it is
 * missing, unknown or expired and 403 when a needed scope is missing.
 */
export function authenticate(ctx, r, scope) {
  const header = r.headers.authorization ?? '';
  const m = /^Bearer\s+(\S+)\s*$/i.exec(header);
  if (!m) {
    fail(problem({ type: problemTypes.unauthorized, detail: 'bearer token required', headers: { 'WWW-Authenticate': 'Bearer realm="brix"' } }));
  }
  const check = ctx.tokens.checkAccess(m[1]);
  if (check.error) {
    const detail = check.error === 'expired' ? 'access token expired' : 'access token is not valid';
    fail(
      problem({
        type: problemTypes.unauthorized,
        detail,
        headers: { 'WWW-Authenticate': `Bearer realm="brix", error="invalid_token", error_description="${detail}"` },
      }),
    );
  }
  if (scope && !scopeSet(check.access.scope).has(scope)) {
    fail(
      problem({
        type: problemTypes.insufficientScope,
        detail: `scope ${scope} required`,
        headers: { 'WWW-Authenticate': `Bearer realm="brix", error="insufficient_scope", scope="${scope}"` },
      }),
    );
  }
  return check.access;
}

function jsonBody(r) {
  if (!isJsonContentType(r.headers['content-type'])) {
    fail(problem({ status: 415, detail: 'Content-Type must be application/json' }));
  }
  let body;
  try {
    body = parseJsonBody(r.body);
  } catch (e) {
    fail(badRequest(`body is not JSON: ${e.message}`));
  }
  return readObject(body, 'body');
}

function me(ctx, r) {
  authenticate(ctx, r);
  return json(200, ctx.user);
}

function timer(ctx, r) {
  authenticate(ctx, r);
  return json(200, ctx.timer.snapshot());
}

function command(ctx, r) {
  authenticate(ctx, r, 'timer:write');
  applyTimerCommand(ctx.timer, jsonBody(r), { catalog: ctx.catalog });
  const snapshot = ctx.timer.snapshot();
  ctx.announceTimer(snapshot);
  return json(200, snapshot);
}

function submit(ctx, r) {
  authenticate(ctx, r, 'timer:write');
  return ctx.submissions.submit(ctx, r.body, jsonBody(r), r.headers['idempotency-key']);
}

function work(ctx, r) {
  authenticate(ctx, r);
  return json(200, ctx.work);
}

function worklogs(ctx, r) {
  authenticate(ctx, r, 'worklogs:read');
  const from = r.query.get('from');
  const to = r.query.get('to');
  if (!isDateText(from) || !isDateText(to)) fail(badRequest('from and to must be dates YYYY-MM-DD'));
  if (from > to) fail(badRequest('from must not be after to'));
  return json(200, { items: ctx.worklogs.range(from, to) });
}

function presence(value, path) {
  return value === null || value === undefined ? null : readNumber(value, path, { min: 0, integer: true });
}

function device(ctx, r) {
  authenticate(ctx, r, 'timer:write');
  const body = jsonBody(r);
  const deviceId = readText(body.deviceId, 'deviceId', { maxLength: 200 });
  const idleForSeconds = presence(body.idleForSeconds, 'idleForSeconds');
  const awayForSeconds = presence(body.awayForSeconds, 'awayForSeconds');
  const timeZone = readTimeZone(body.timeZone, 'timeZone');
  if (!ctx.events.isAttached(deviceId)) {
    fail(problem({ type: problemTypes.deviceNotAttached, detail: `device ${deviceId} has no attached live-event stream` }));
  }
  const before = ctx.timer.marks();
  ctx.timer.timeZone = timeZone;
  ctx.timer.reportPresence({ idleForSeconds, awayForSeconds });
  ctx.presence.set(deviceId, { idleForSeconds, awayForSeconds, timeZone, at: new Date().toISOString() });
  if (ctx.timer.marks() !== before) ctx.announceTimer(ctx.timer.snapshot());
  return noContent();
}

function events(ctx, r) {
  const access = authenticate(ctx, r);
  const topics = (r.query.get('topics') ?? '')
    .split(',')
    .map((t) => t.trim())
    .filter(Boolean);
  const deviceId = r.query.get('device') || null;
  const stream = ctx.events.open(r.res, { topics, device: deviceId, access, scopes: scopeSet(access.scope) });
  // A new subscriber of the timer gets the current snapshot right after `ready`.
  if (stream.topics.has('timer')) ctx.events.send(stream, 'timer', ctx.timer.snapshot());
  return handled;
}

export const apiRouteTable = [
  { method: 'GET', path: `${base}/me`, handle: me },
  { method: 'GET', path: `${base}/me/timer`, handle: timer },
  { method: 'POST', path: `${base}/me/timer/commands`, handle: command },
  { method: 'POST', path: `${base}/me/timer/submit`, handle: submit },
  { method: 'GET', path: `${base}/me/work`, handle: work },
  { method: 'GET', path: `${base}/me/worklogs`, handle: worklogs },
  { method: 'PUT', path: `${base}/me/timer/device`, handle: device },
  { method: 'GET', path: `${base}/events`, handle: events },
];
