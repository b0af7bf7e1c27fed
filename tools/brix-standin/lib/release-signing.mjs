// Signing a release the way the program's update facility accepts it: a
// prehashed minisign signature whose trusted comment names, besides
// minisign's own fields, the version and the target the package was built
// for. The stand-in only passes signatures through; tests sign with this.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** `timestamp:<t>\tfile:<name>\tversion:<semver>\ttarget:<target>-<arch>` */
export function releaseComment({ version, target = 'linux', arch = 'x86_64', fileName = 'chronodeck', timestamp }) {
  const t = timestamp ?? Math.floor(Date.now() / 1000);
  return `timestamp:${t}\tfile:${fileName}\tversion:${version}\ttarget:${target}-${arch}`;
}

/**
 * The signature file of `bytes` as base64 (as the endpoint sends it), made by
 * the minisign program with the secret key file `secretKey` (no password).
 * `comment` replaces the release comment; `legacy` signs the bytes themselves.
 */
export function signRelease({ secretKey, bytes, comment, legacy = false, ...release }) {
  const dir = mkdtempSync(join(tmpdir(), 'brix-standin-sign-'));
  try {
    const file = join(dir, 'package');
    writeFileSync(file, bytes);
    const args = ['-S', '-s', secretKey, '-m', file, '-x', `${file}.minisig`, '-t', comment ?? releaseComment(release)];
    if (legacy) args.push('-l');
    execFileSync('minisign', args, { stdio: ['ignore', 'ignore', 'pipe'] });
    return readFileSync(`${file}.minisig`).toString('base64');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
