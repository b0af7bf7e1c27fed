// Raw answers for testing HTTP clients and stream readers byte for byte:
// echo, any status, exact sizes, truncation, silence, invalid UTF-8, gzip and
// streams of bytes a test registers.
import { gzipSync } from 'node:zlib';
import { randomBytes } from 'node:crypto';
import { handled, json, sleep } from './http-io.mjs';
import { describeRequest } from './request-log.mjs';
import { badRequest, fail } from './problems.mjs';
import { isPlainObject } from './records.mjs';

export const maxRawBytes = 256 * 1024 * 1024;

/** The body of /raw/invalid-utf8 and what a decoder that replaces bad sequences makes of it. */
export const invalidUtf8Body = Buffer.concat([
  Buffer.from('before-'),
  Buffer.from([0xff, 0xfe]),
  Buffer.from('-middle-'),
  Buffer.from([0xc3, 0x28]),
  Buffer.from('-after'),
]);
export const invalidUtf8Decoded = 'before-\uFFFD\uFFFD-middle-\uFFFD(-after';

// Printable and recognisable: byte i of a sized body is pattern[i % 64].
const pattern = Buffer.from('0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_');
const block = Buffer.alloc(64 * 1024, pattern);

export function patternBytes(n) {
  return Buffer.alloc(n, pattern);
}

function count(text, name, max = maxRawBytes) {
  if (!/^\d+$/.test(text ?? '')) fail(badRequest(`${name} must be a whole number`));
  const n = Number(text);
  if (n > max) fail(badRequest(`${name} must not exceed ${max}`));
  return n;
}

function statusParam(r, fallback) {
  const s = r.query.get('status');
  if (s === null) return fallback;
  const n = count(s, 'status', 599);
  if (n < 200) fail(badRequest('status must lie between 200 and 599'));
  return n;
}

/** Writes n pattern bytes in blocks, respecting back-pressure. */
async function writePattern(res, n) {
  let left = n;
  while (left > 0 && !res.destroyed) {
    const part = left >= block.length ? block : block.subarray(0, left);
    left -= part.length;
    if (!res.write(part)) {
      // Whichever comes first, the other listener goes too: a long body must not pile them up.
      await new Promise((resolve) => {
        const done = () => {
          res.off('drain', done).off('close', done);
          resolve();
        };
        res.once('drain', done).once('close', done);
      });
    }
  }
}

function echo(ctx, r) {
  return json(200, { ...describeRequest(r), bodyBase64: r.body.toString('base64') });
}

function status(ctx, r, m) {
  const code = count(m[1], 'status', 599);
  if (code < 200) fail(badRequest('status must lie between 200 and 599'));
  const body = r.query.get('body') ?? '';
  const type = r.query.get('type') ?? 'text/plain; charset=utf-8';
  return { status: code, headers: code === 204 || code === 304 ? {} : { 'Content-Type': type }, body: code === 204 || code === 304 ? undefined : body };
}

async function bytes(ctx, r, m) {
  const n = count(m[1], 'size');
  const headers = { 'Content-Type': 'application/octet-stream' };
  if (r.query.get('chunked') !== '1') headers['Content-Length'] = n;
  r.res.writeHead(statusParam(r, 200), headers);
  await writePattern(r.res, n);
  r.res.end();
  return handled;
}

async function truncate(ctx, r, m) {
  const declared = count(m[1], 'declared size');
  const sent = count(m[2], 'sent size');
  if (sent >= declared) fail(badRequest('the sent size must be smaller than the declared one'));
  r.res.writeHead(statusParam(r, 200), { 'Content-Type': 'application/octet-stream', 'Content-Length': declared });
  await writePattern(r.res, sent);
  // Let the bytes leave before the connection breaks.
  r.res.socket?.end(() => r.res.socket?.destroy());
  setTimeout(() => r.res.socket?.destroy(), 100).unref();
  return handled;
}

function silent() {
  return handled;
}

async function stall(ctx, r) {
  const n = count(r.query.get('bytes') ?? '0', 'bytes');
  r.res.writeHead(statusParam(r, 200), { 'Content-Type': r.query.get('type') ?? 'application/octet-stream' });
  r.res.flushHeaders();
  await writePattern(r.res, n);
  return handled;
}

function invalidUtf8(ctx, r) {
  return { status: statusParam(r, 200), headers: { 'Content-Type': 'text/plain; charset=utf-8' }, body: invalidUtf8Body };
}

function gzip(ctx, r) {
  const size = r.query.get('bytes');
  const plain = size !== null ? patternBytes(count(size, 'bytes', 64 * 1024 * 1024)) : Buffer.from(r.query.get('body') ?? '{"gzip":true}');
  return {
    status: statusParam(r, 200),
    headers: { 'Content-Type': r.query.get('type') ?? 'application/json; charset=utf-8', 'Content-Encoding': 'gzip' },
    body: gzipSync(plain),
  };
}

/** Streams of bytes that tests register, each served (any number of times) at its own path. */
export class RawStreams {
  constructor() {
    this.streams = new Map();
  }

  clear() {
    this.streams.clear();
  }

  register(v) {
    if (!isPlainObject(v)) fail(badRequest('stream must be an object'));
    if (!Array.isArray(v.chunks)) fail(badRequest('chunks must be a list'));
    const chunks = v.chunks.map((c, i) => {
      if (!isPlainObject(c)) fail(badRequest(`chunks[${i}] must be an object`));
      if ((c.text === undefined) === (c.base64 === undefined)) fail(badRequest(`chunks[${i}]: give text or base64`));
      if (c.text !== undefined && typeof c.text !== 'string') fail(badRequest(`chunks[${i}].text must be text`));
      if (c.base64 !== undefined && (typeof c.base64 !== 'string' || !/^[A-Za-z0-9+/]*={0,2}$/.test(c.base64))) {
        fail(badRequest(`chunks[${i}].base64 must be base64`));
      }
      const delayMs = c.delayMs ?? 0;
      if (!Number.isFinite(delayMs) || delayMs < 0) fail(badRequest(`chunks[${i}].delayMs must be a number of at least 0`));
      return { bytes: c.text !== undefined ? Buffer.from(c.text, 'utf8') : Buffer.from(c.base64, 'base64'), delayMs };
    });
    const status = v.status ?? 200;
    if (!Number.isInteger(status) || status < 200 || status > 599) fail(badRequest('status must be a whole number from 200 to 599'));
    const end = v.end ?? 'close';
    if (!['close', 'hold', 'reset'].includes(end)) fail(badRequest('end must be close, hold or reset'));
    if (v.headers !== undefined && (!isPlainObject(v.headers) || Object.values(v.headers).some((h) => typeof h !== 'string'))) {
      fail(badRequest('headers must map names to texts'));
    }
    const id = randomBytes(6).toString('hex');
    this.streams.set(id, {
      status,
      headers: v.headers ?? { 'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-cache' },
      chunks,
      end,
    });
    return { id, path: `/raw/stream/${id}` };
  }
}

async function playStream(ctx, r, m) {
  const def = ctx.rawStreams.streams.get(m[1]);
  if (!def) return null;
  const { res } = r;
  res.writeHead(def.status, def.headers);
  res.flushHeaders();
  for (const chunk of def.chunks) {
    if (chunk.delayMs > 0) await sleep(chunk.delayMs);
    if (res.destroyed) return handled;
    res.write(chunk.bytes);
  }
  if (def.end === 'close') res.end();
  else if (def.end === 'reset') res.socket?.end(() => res.socket?.destroy());
  return handled;
}

const any = null;

export const rawRouteTable = [
  { method: any, path: /^\/raw\/echo(?:\/.*)?$/, handle: echo },
  { method: any, path: /^\/raw\/status\/(\d+)$/, handle: status },
  { method: 'GET', path: /^\/raw\/bytes\/(\d+)$/, handle: bytes },
  { method: 'GET', path: /^\/raw\/truncate\/(\d+)\/(\d+)$/, handle: truncate },
  { method: any, path: '/raw/silent', handle: silent },
  { method: 'GET', path: '/raw/stall', handle: stall },
  { method: 'GET', path: '/raw/invalid-utf8', handle: invalidUtf8 },
  { method: 'GET', path: '/raw/gzip', handle: gzip },
  { method: 'GET', path: /^\/raw\/stream\/([0-9a-f]+)$/, handle: playStream },
];
