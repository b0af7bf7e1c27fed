// Scripted failures: the next N requests that match a rule get a scripted
// answer, a dropped connection, silence or a delay instead of (or after) the
// normal handling.
import { badRequest, defaultStatusOf, fail } from './problems.mjs';
import { isPlainObject } from './records.mjs';

const modes = new Set(['respond', 'drop', 'silent', 'delay']);

function matchesPath(pattern, path) {
  return pattern.endsWith('*') ? path.startsWith(pattern.slice(0, -1)) : path === pattern;
}

/** Checks a rule as a test posts it and answers the stored form. */
export function readRule(v) {
  if (!isPlainObject(v)) fail(badRequest('rule must be an object'));
  if (typeof v.path !== 'string' || !v.path.startsWith('/')) fail(badRequest('path must start with "/" (end it with "*" for a prefix)'));
  const mode = v.mode ?? (v.delayMs !== undefined && v.status === undefined && v.body === undefined && v.type === undefined ? 'delay' : 'respond');
  if (!modes.has(mode)) fail(badRequest(`mode must be one of ${[...modes].join(', ')}`));
  const when = v.when ?? 'before';
  if (when !== 'before' && when !== 'after') fail(badRequest('when must be "before" or "after"'));
  if (mode === 'respond' && when === 'after') fail(badRequest('a scripted answer replaces the handling; "after" applies to drop, silent and delay'));
  const times = v.times ?? 1;
  if (!Number.isInteger(times) || times < 1) fail(badRequest('times must be a whole number of at least 1'));
  const delayMs = v.delayMs ?? 0;
  if (!Number.isFinite(delayMs) || delayMs < 0) fail(badRequest('delayMs must be a number of at least 0'));
  const status = v.status ?? (v.type ? defaultStatusOf(v.type) : undefined) ?? (mode === 'respond' ? 500 : undefined);
  if (status !== undefined && (!Number.isInteger(status) || status < 200 || status > 599)) {
    fail(badRequest('status must be a whole number from 200 to 599'));
  }
  if (v.headers !== undefined && (!isPlainObject(v.headers) || Object.values(v.headers).some((h) => typeof h !== 'string'))) {
    fail(badRequest('headers must map names to texts'));
  }
  return {
    method: v.method ? String(v.method).toUpperCase() : null,
    path: v.path,
    mode,
    when,
    status,
    type: v.type,
    title: v.title,
    detail: v.detail,
    body: v.body,
    contentType: v.contentType,
    headers: v.headers ?? {},
    delayMs,
    remaining: v.forever ? Infinity : times,
  };
}

export class FaultRules {
  constructor() {
    this.rules = [];
    this.nextId = 1;
  }

  add(rule) {
    const stored = { id: this.nextId++, ...rule };
    this.rules.push(stored);
    return stored.id;
  }

  /** The first rule with uses left that matches; using it counts one use. */
  take(method, path) {
    const rule = this.rules.find((r) => r.remaining > 0 && (!r.method || r.method === method) && matchesPath(r.path, path));
    if (!rule) return null;
    rule.remaining -= 1;
    if (rule.remaining === 0) this.rules = this.rules.filter((r) => r !== rule);
    return rule;
  }

  list() {
    return this.rules.map((r) => ({ ...r, remaining: r.remaining === Infinity ? 'forever' : r.remaining }));
  }

  clear() {
    this.rules = [];
  }
}
