import { test } from 'node:test';
import assert from 'node:assert/strict';
import net from 'node:net';
import http from 'node:http';
import { gunzipSync } from 'node:zlib';
import { request, standinFor } from './helpers.mjs';
import { invalidUtf8Body, invalidUtf8Decoded } from '../lib/raw-routes.mjs';

/** Sends a raw HTTP/1.1 request and collects every byte until the server closes or waitMs passes. */
function rawExchange(url, text, waitMs = 2000) {
  return new Promise((resolve, reject) => {
    const { hostname, port } = new URL(url);
    const socket = net.connect(Number(port), hostname, () => socket.write(text));
    const chunks = [];
    let closed = false;
    socket.on('data', (c) => chunks.push(c));
    socket.on('error', reject);
    socket.on('close', () => {
      closed = true;
      resolve({ bytes: Buffer.concat(chunks), closed });
    });
    setTimeout(() => {
      socket.destroy();
      resolve({ bytes: Buffer.concat(chunks), closed });
    }, waitMs).unref();
  });
}

function splitHead(bytes) {
  const end = bytes.indexOf('\r\n\r\n');
  return { head: bytes.subarray(0, end).toString('latin1'), body: bytes.subarray(end + 4) };
}

test('/raw/bytes answers exactly the asked number of bytes, with or without a length', async (t) => {
  const brix = await standinFor(t);
  for (const n of [0, 1, 10_485_760, 10_485_761]) {
    const res = await request(`${brix.url}/raw/bytes/${n}`);
    assert.equal(res.status, 200);
    assert.equal(res.body.length, n);
    assert.equal(res.headers['content-length'], String(n));
  }
  const chunked = await request(`${brix.url}/raw/bytes/70000?chunked=1&status=503`);
  assert.equal(chunked.status, 503);
  assert.equal(chunked.headers['transfer-encoding'], 'chunked');
  assert.equal(chunked.body.length, 70000);
  assert.equal(chunked.body.subarray(0, 12).toString(), '0123456789ab');
});

test('/raw/truncate promises more than it sends, then breaks the connection', async (t) => {
  const brix = await standinFor(t);
  const { bytes, closed } = await rawExchange(`${brix.url}/raw/truncate/1000/300?status=503`, 'GET /raw/truncate/1000/300?status=503 HTTP/1.1\r\nHost: x\r\n\r\n');
  assert.equal(closed, true);
  const { head, body } = splitHead(bytes);
  assert.match(head, /^HTTP\/1\.1 503 /);
  assert.match(head, /Content-Length: 1000/i);
  assert.equal(body.length, 300);
  await assert.rejects(request(`${brix.url}/raw/truncate/1000/300`));
});

test('/raw/echo returns the request as received: header case and order, query and body', async (t) => {
  const brix = await standinFor(t);
  const { bytes } = await rawExchange(
    brix.url,
    'POST /raw/echo/any/path?a=1&b=x%20y&a=2 HTTP/1.1\r\nHost: h\r\nX-Zeta: 1\r\nauthorization: Bearer abc\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello',
  );
  const echo = JSON.parse(splitHead(bytes).body.toString());
  assert.equal(echo.method, 'POST');
  assert.equal(echo.path, '/raw/echo/any/path');
  assert.deepEqual(echo.query, { a: ['1', '2'], b: 'x y' });
  assert.equal(echo.rawQuery, 'a=1&b=x%20y&a=2');
  assert.deepEqual(echo.rawHeaders.map(([n]) => n), ['Host', 'X-Zeta', 'authorization', 'Content-Length', 'Connection']);
  assert.equal(echo.headers['x-zeta'], '1');
  assert.equal(echo.headers.authorization, 'Bearer abc');
  assert.equal(echo.body, 'hello');
  assert.equal(echo.bodyLength, 5);

  const empty = await rawExchange(brix.url, 'POST /raw/echo HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
  const emptyEcho = JSON.parse(splitHead(empty.bytes).body.toString());
  assert.equal(emptyEcho.bodyLength, 0);
  assert.equal(emptyEcho.headers['content-length'], '0', 'an empty body shows as a length of 0');
  const none = (await request(`${brix.url}/raw/echo`)).json();
  assert.equal(none.headers['content-length'], undefined);
  assert.equal(none.headers['transfer-encoding'], undefined);
});

test('/raw/status answers any status with the given body', async (t) => {
  const brix = await standinFor(t);
  const res = await request(`${brix.url}/raw/status/503?body=${encodeURIComponent('{"title":"down"}')}&type=application/problem%2Bjson`);
  assert.equal(res.status, 503);
  assert.equal(res.text, '{"title":"down"}');
  assert.equal(res.headers['content-type'], 'application/problem+json');
  assert.equal((await request(`${brix.url}/raw/status/204`)).body.length, 0);
});

test('/raw/invalid-utf8 and /raw/gzip send the documented bytes', async (t) => {
  const brix = await standinFor(t);
  const bad = await request(`${brix.url}/raw/invalid-utf8`);
  assert.deepEqual(bad.body, invalidUtf8Body);
  assert.equal(new TextDecoder().decode(bad.body), invalidUtf8Decoded);

  const gz = await request(`${brix.url}/raw/gzip?body=${encodeURIComponent('{"ok":1}')}`);
  assert.equal(gz.headers['content-encoding'], 'gzip');
  assert.equal(gunzipSync(gz.body).toString(), '{"ok":1}');
  const big = await request(`${brix.url}/raw/gzip?bytes=10485761`);
  assert.ok(big.body.length < 100_000);
  assert.equal(gunzipSync(big.body).length, 10_485_761);
});

test('/raw/silent never answers; /raw/stall sends the head and then nothing', async (t) => {
  const brix = await standinFor(t);
  const silent = await rawExchange(brix.url, 'GET /raw/silent HTTP/1.1\r\nHost: x\r\n\r\n', 400);
  assert.equal(silent.bytes.length, 0);
  assert.equal(silent.closed, false);

  const stall = await rawExchange(brix.url, 'GET /raw/stall?bytes=10&type=text/event-stream HTTP/1.1\r\nHost: x\r\n\r\n', 400);
  assert.equal(stall.closed, false);
  const { head, body } = splitHead(stall.bytes);
  assert.match(head, /^HTTP\/1\.1 200 /);
  assert.match(head, /text\/event-stream/);
  assert.equal(body.toString(), 'a\r\n0123456789\r\n', 'ten bytes in one chunk, and the stream stays open');
});

test('a registered raw stream plays its bytes, CRLF and pauses included, then ends as asked', async (t) => {
  const brix = await standinFor(t);
  const { path, url } = brix.registerRawStream({
    chunks: [
      { text: 'event: timer\r\ndata: {"a":1}\r\n' },
      { text: '\r\n', delayMs: 150 },
      { base64: Buffer.from([0x64, 0x61, 0x74, 0x61, 0x3a, 0xff, 0x0a]).toString('base64') },
    ],
    end: 'close',
  });
  assert.equal(url, `${brix.url}${path}`);
  const arrivals = [];
  const started = Date.now();
  const body = await new Promise((resolve, reject) => {
    http.get(url, (res) => {
      const chunks = [];
      res.on('data', (c) => {
        chunks.push(c);
        arrivals.push(Date.now() - started);
      });
      res.on('end', () => resolve(Buffer.concat(chunks)));
    }).on('error', reject);
  });
  assert.deepEqual(body, Buffer.concat([Buffer.from('event: timer\r\ndata: {"a":1}\r\n\r\n'), Buffer.from([0x64, 0x61, 0x74, 0x61, 0x3a, 0xff, 0x0a])]));
  assert.ok(arrivals.length >= 2 && arrivals.at(-1) - arrivals[0] >= 120, `chunks arrived at ${arrivals}`);

  const reset = brix.registerRawStream({ chunks: [{ text: 'data: x\n' }], end: 'reset' });
  const ended = await rawExchange(brix.url, `GET ${reset.path} HTTP/1.1\r\nHost: x\r\n\r\n`);
  assert.equal(ended.closed, true);
  assert.doesNotMatch(ended.bytes.toString(), /\r\n0\r\n\r\n$/, 'a reset stream has no closing chunk');
});
