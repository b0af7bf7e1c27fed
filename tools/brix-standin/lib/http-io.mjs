// Small helpers for answers that handlers return as plain values and the
// dispatcher writes: {status, headers, body}.

export const handled = Symbol('response already written');

export function json(status, value, headers = {}) {
  return {
    status,
    headers: { 'Content-Type': 'application/json; charset=utf-8', ...headers },
    body: JSON.stringify(value),
  };
}

export function noContent(headers = {}) {
  return { status: 204, headers, body: undefined };
}

export function text(status, body, contentType = 'text/plain; charset=utf-8', headers = {}) {
  return { status, headers: { 'Content-Type': contentType, ...headers }, body };
}

export class BodyTooLarge extends Error {}

/** Reads the whole request body, refusing more than limit bytes. */
export function readBody(req, limit) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on('data', (chunk) => {
      size += chunk.length;
      if (size > limit) {
        reject(new BodyTooLarge(`request body over ${limit} bytes`));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on('end', () => resolve(Buffer.concat(chunks)));
    req.on('error', reject);
  });
}

/** Writes a handler's answer; a body given as a non-string value is sent as JSON. */
export function writeResponse(res, response) {
  if (res.headersSent || res.destroyed) return;
  let body = response.body;
  const headers = { ...response.headers };
  if (body !== undefined && typeof body !== 'string' && !Buffer.isBuffer(body)) {
    body = JSON.stringify(body);
    if (!Object.keys(headers).some((h) => h.toLowerCase() === 'content-type')) {
      headers['Content-Type'] = 'application/json; charset=utf-8';
    }
  }
  if (body !== undefined) headers['Content-Length'] = Buffer.byteLength(body);
  res.writeHead(response.status, headers);
  res.end(body);
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Parses a JSON request body, answering null for an empty body. */
export function parseJsonBody(buffer) {
  const textBody = buffer.toString('utf8');
  if (textBody.trim() === '') return null;
  return JSON.parse(textBody);
}

export function isJsonContentType(value) {
  if (!value) return false;
  const type = value.split(';')[0].trim().toLowerCase();
  return type === 'application/json' || type.endsWith('+json');
}
