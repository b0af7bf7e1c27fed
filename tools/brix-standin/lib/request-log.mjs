// Every request the stand-in receives (control requests aside), for tests to
// read back; optionally appended to a JSON-lines file as well.
import { appendFileSync, openSync, closeSync } from 'node:fs';

function queryObject(params) {
  const out = {};
  for (const [k, v] of params) {
    if (!(k in out)) out[k] = v;
    else out[k] = [].concat(out[k], v);
  }
  return out;
}

function pairs(rawHeaders) {
  const out = [];
  for (let i = 0; i < rawHeaders.length; i += 2) out.push([rawHeaders[i], rawHeaders[i + 1]]);
  return out;
}

/** The request as tests see it: in the log, and as /raw/echo answers it. */
export function describeRequest({ req, method, path, query, rawQuery, body, scheme }) {
  return {
    scheme,
    method,
    path,
    query: queryObject(query),
    rawQuery,
    httpVersion: req.httpVersion,
    headers: { ...req.headers },
    rawHeaders: pairs(req.rawHeaders),
    body: body.toString('utf8'),
    bodyLength: body.length,
  };
}

// A long demo run must not grow without bound; the file, when given, keeps everything.
export const maxKeptEntries = 50_000;

export class RequestLog {
  constructor(file) {
    this.entries = [];
    this.nextSeq = 1;
    this.file = file ?? null;
    if (this.file) closeSync(openSync(this.file, 'a', 0o600));
  }

  add(description) {
    const entry = { seq: this.nextSeq++, time: new Date().toISOString(), ...description };
    this.entries.push(entry);
    if (this.entries.length > maxKeptEntries) this.entries.splice(0, this.entries.length - maxKeptEntries);
    // Written before the request is answered, so a test that has the answer can read the line.
    if (this.file) appendFileSync(this.file, `${JSON.stringify(entry)}\n`, { mode: 0o600 });
    return entry;
  }

  /** Entries, optionally only those of one path (a trailing "*" matches a prefix) or after a sequence number. */
  list({ path, method, since } = {}) {
    return this.entries.filter(
      (e) =>
        (!path || (path.endsWith('*') ? e.path.startsWith(path.slice(0, -1)) : e.path === path)) &&
        (!method || e.method === method.toUpperCase()) &&
        (!since || e.seq > since),
    );
  }

  clear() {
    this.entries = [];
  }
}
