// The update signing key is a build setting checked when the build is
// configured: a release build without it, or with something that is no
// minisign public key, does not configure.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repoRoot } from './program.mjs';

function configure(settings) {
  const dir = mkdtempSync(join(tmpdir(), 'chronodeck-configure-'));
  try {
    const args = ['-S', repoRoot, '-B', dir, '-DCHRONODECK_BUILD_TESTS=OFF', ...settings.map((s) => `-D${s}`)];
    const run = spawnSync('cmake', args, { encoding: 'utf8' });
    let generated = '';
    try {
      generated = readFileSync(join(dir, 'generated', 'build_settings.cpp'), 'utf8');
    } catch {
      // not configured that far
    }
    return { ok: run.status === 0, output: run.stdout + run.stderr, generated };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const release = ['CHRONODECK_RELEASE=ON', 'BRIX_URL=https://brix.example'];
// A minisign public-key file (as minisign -G writes it), base64 as the setting takes it.
const goodKey = Buffer.from(
  'untrusted comment: minisign public key 57415C14ABEFABB9\nRWS5q++rFFxBV+qYMew2IyWl7dHwCpPA9MhgJCi4/fM+TXAEJn3VQN5d\n',
).toString('base64');

test('a release build needs a valid update signing key', () => {
  const cases = [
    [[], /A release build needs UPDATER_PUBKEY/],
    [['UPDATER_PUBKEY=not-base64!'], /UPDATER_PUBKEY must be base64 of a minisign public-key file/],
    [[`UPDATER_PUBKEY=${Buffer.from('untrusted comment: x\nRWQshort\n').toString('base64')}`], /must be base64 of a minisign/],
  ];
  for (const [extra, message] of cases) {
    const result = configure([...release, ...extra]);
    assert.equal(result.ok, false, extra.join(' '));
    assert.match(result.output, message);
  }
});

test('a valid key is written into the program as given', () => {
  const result = configure([...release, `UPDATER_PUBKEY=${goodKey}`]);
  // Configuring may stop later for reasons of this machine; the key check and the settings file come first.
  assert.doesNotMatch(result.output, /UPDATER_PUBKEY/);
  assert.match(result.generated, new RegExp(`kUpdaterPubkey = "${goodKey.replace(/[+/=]/g, '\\$&')}"`));
  assert.match(result.generated, /kReleaseBuild = true/);
});
