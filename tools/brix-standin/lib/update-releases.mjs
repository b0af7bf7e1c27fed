// The self-update endpoint: tests register a release (manifest fields and the
// package bytes, signed by the test itself); the endpoint offers it to older
// versions and the package is served for download. A hostile server's answers
// are releases too: any version offered for any signature, and a package
// address that leads elsewhere on the stand-in (a trickling raw stream, a body
// larger than announced).
import { randomBytes } from 'node:crypto';
import { badRequest, fail } from './problems.mjs';
import { readObject, readText } from './records.mjs';
import { json, noContent } from './http-io.mjs';
import { authenticate } from './api-routes.mjs';

const semverPattern = /^(\d+)\.(\d+)\.(\d+)(?:-([0-9A-Za-z.-]+))?(?:\+[0-9A-Za-z.-]+)?$/;

export function parseSemver(text) {
  const m = semverPattern.exec(text);
  if (!m) return null;
  return { core: [Number(m[1]), Number(m[2]), Number(m[3])], pre: m[4] ? m[4].split('.') : [] };
}

/** Semantic-version order: negative when a is older than b. */
export function compareSemver(a, b) {
  for (let i = 0; i < 3; i++) if (a.core[i] !== b.core[i]) return a.core[i] - b.core[i];
  if (a.pre.length === 0 || b.pre.length === 0) return b.pre.length - a.pre.length;
  for (let i = 0; i < Math.min(a.pre.length, b.pre.length); i++) {
    const [x, y] = [a.pre[i], b.pre[i]];
    if (x === y) continue;
    const [nx, ny] = [/^\d+$/.test(x), /^\d+$/.test(y)];
    if (nx && ny) return Number(x) - Number(y);
    if (nx !== ny) return nx ? -1 : 1;
    return x < y ? -1 : 1;
  }
  return a.pre.length - b.pre.length;
}

export class UpdateReleases {
  constructor() {
    this.release = null;
  }

  clear() {
    this.release = null;
  }

  /** Stores the release a test posts. @returns where the package is served */
  register(v) {
    readObject(v, 'release');
    const version = readText(v.version, 'version');
    if (!parseSemver(version)) fail(badRequest('version must be a semantic version'));
    const signature = readText(v.signature, 'signature');
    const packageBase64 = readText(v.package, 'package');
    if (!/^[A-Za-z0-9+/]*={0,2}$/.test(packageBase64)) fail(badRequest('package must be base64'));
    const fileName = v.fileName === undefined ? `chronodeck-${version}.bin` : readText(v.fileName, 'fileName');
    if (!/^[A-Za-z0-9._-]{1,100}$/.test(fileName) || fileName.startsWith('.')) fail(badRequest('fileName must be a plain file name'));
    const packageUrl = v.packageUrl === undefined ? null : readText(v.packageUrl, 'packageUrl');
    if (packageUrl !== null && !/^\/[!-~]*$/.test(packageUrl)) fail(badRequest('packageUrl must be a path on the stand-in'));
    this.release = {
      version,
      notes: v.notes === undefined ? '' : readText(v.notes, 'notes'),
      pubDate: v.pub_date === undefined ? new Date().toISOString() : readText(v.pub_date, 'pub_date'),
      signature,
      bytes: Buffer.from(packageBase64, 'base64'),
      target: v.target === undefined ? null : readText(v.target, 'target'),
      arch: v.arch === undefined ? null : readText(v.arch, 'arch'),
      packagePath: `/downloads/${randomBytes(9).toString('base64url')}/${fileName}`,
      packageUrl,
    };
    return { packagePath: this.release.packagePath, size: this.release.bytes.length };
  }
}

const updatePattern = /^\/api\/ext\/v1\/app\/update\/([^/]+)\/([^/]+)\/([^/]+)$/;

function offer(ctx, r, m) {
  authenticate(ctx, r);
  let target, arch, current;
  try {
    [target, arch, current] = m.slice(1).map(decodeURIComponent);
  } catch {
    fail(badRequest('path is not valid percent-encoding'));
  }
  const running = parseSemver(current);
  if (!running) fail(badRequest('current version must be a semantic version'));
  const release = ctx.releases.release;
  if (!release || (release.target && release.target !== target) || (release.arch && release.arch !== arch)) return noContent();
  if (compareSemver(parseSemver(release.version), running) <= 0) return noContent();
  return json(200, {
    version: release.version,
    notes: release.notes,
    pub_date: release.pubDate,
    url: `${r.baseUrl}${release.packageUrl ?? release.packagePath}`,
    signature: release.signature,
  });
}

function download(ctx, r) {
  const release = ctx.releases.release;
  if (!release || release.packagePath !== r.path) return null;
  return {
    status: 200,
    headers: { 'Content-Type': 'application/octet-stream', 'Cache-Control': 'no-store' },
    body: release.bytes,
  };
}

export const updateRouteTable = [
  { method: 'GET', path: updatePattern, handle: offer },
  { method: 'GET', path: /^\/downloads\/[^/]+\/[^/]+$/, handle: download },
];
