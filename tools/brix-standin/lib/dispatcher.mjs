// One request from arrival to answer: control requests aside, it is logged,
// checked against the scripted failures, routed and answered.
import { BodyTooLarge, handled, readBody, sleep, writeResponse } from './http-io.mjs';
import { problem, ProblemError } from './problems.mjs';
import { describeRequest } from './request-log.mjs';
import { controlPrefix, controlRoute } from './control-routes.mjs';
import { oauthRouteTable } from './oauth-routes.mjs';
import { apiRouteTable } from './api-routes.mjs';
import { updateRouteTable } from './update-releases.mjs';
import { rawRouteTable } from './raw-routes.mjs';

const maxRequestBody = 32 * 1024 * 1024;
const routeTable = [...oauthRouteTable, ...apiRouteTable, ...updateRouteTable, ...rawRouteTable];

function findRoute(method, path) {
  const allowed = [];
  for (const route of routeTable) {
    const match = typeof route.path === 'string' ? (route.path === path ? [path] : null) : route.path.exec(path);
    if (!match) continue;
    if (route.method === null || route.method === method) return { route, match };
    allowed.push(route.method);
  }
  return allowed.length > 0 ? { allowed } : null;
}

/** The answer of a rule with mode "respond": its body as given, else a problem document. */
function scriptedResponse(rule) {
  if (rule.body !== undefined) {
    const isText = typeof rule.body === 'string';
    const contentType =
      rule.contentType ?? (isText ? 'text/plain; charset=utf-8' : rule.status >= 400 ? 'application/problem+json' : 'application/json');
    return {
      status: rule.status,
      headers: { 'Content-Type': contentType, ...rule.headers },
      body: isText ? rule.body : JSON.stringify(rule.body),
    };
  }
  if (rule.status < 400) return { status: rule.status, headers: rule.headers, body: rule.status === 204 ? undefined : '' };
  return problem({ type: rule.type, status: rule.status, title: rule.title, detail: rule.detail, headers: rule.headers });
}

async function route(ctx, r) {
  try {
    const found = findRoute(r.method, r.path);
    if (!found) return problem({ status: 404, detail: `no resource ${r.path}` });
    if (found.allowed) return problem({ status: 405, detail: `${r.method} is not allowed here`, headers: { Allow: found.allowed.join(', ') } });
    return (await found.route.handle(ctx, r, found.match)) ?? problem({ status: 404, detail: `no resource ${r.path}` });
  } catch (e) {
    if (e instanceof ProblemError) return e.response;
    process.stderr.write(`brix stand-in: ${r.method} ${r.path} failed: ${e.stack ?? e}\n`);
    return problem({ status: 500, detail: String(e.message ?? e) });
  }
}

function drop(res) {
  res.socket?.destroy();
}

/**
 * @param {object} ctx the stand-in's state
 * @param {string} scheme "http" or "https"
 * @param {string} baseUrl the listener's own origin; also the OAuth issuer
 */
export async function dispatch(ctx, req, res, scheme, baseUrl) {
  let body;
  try {
    body = await readBody(req, maxRequestBody);
  } catch (e) {
    if (e instanceof BodyTooLarge) writeResponse(res, problem({ status: 413, detail: e.message, headers: { Connection: 'close' } }));
    else drop(res);
    return;
  }
  let url;
  try {
    url = new URL(req.url, baseUrl);
  } catch {
    writeResponse(res, problem({ status: 400, detail: 'request target is not a valid URL' }));
    return;
  }
  const r = {
    req,
    res,
    method: req.method,
    path: url.pathname,
    query: url.searchParams,
    rawQuery: url.search.slice(1),
    headers: req.headers,
    body,
    scheme,
    baseUrl,
  };

  if (r.path.startsWith(controlPrefix)) {
    let answer;
    try {
      answer = controlRoute(ctx, r) ?? problem({ status: 404, detail: `no control resource ${r.path}` });
    } catch (e) {
      answer = e instanceof ProblemError ? e.response : problem({ status: 500, detail: String(e.message ?? e) });
    }
    writeResponse(res, answer);
    return;
  }

  const rule = ctx.faults.take(r.method, r.path);
  ctx.log.add({ ...describeRequest(r), rule: rule?.id ?? null });

  if (rule?.when === 'before') {
    if (rule.delayMs > 0) await sleep(rule.delayMs);
    if (rule.mode === 'drop') return drop(res);
    if (rule.mode === 'silent') return;
    if (rule.mode === 'respond') return writeResponse(res, scriptedResponse(rule));
  }

  const response = await route(ctx, r);
  if (response === handled) return;
  if (rule?.when === 'after') {
    if (rule.delayMs > 0) await sleep(rule.delayMs);
    response.finalize?.();
    if (rule.mode === 'drop') return drop(res);
    if (rule.mode === 'silent') return;
  }
  response.finalize?.();
  writeResponse(res, response);
}
