import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { request, standinFor, tokenRequest } from './helpers.mjs';
import { demoRefreshToken } from '../index.mjs';

const serverScript = fileURLToPath(new URL('../server.mjs', import.meta.url));

function runServer(args) {
  const child = spawn(process.execPath, [serverScript, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const firstLine = new Promise((resolve) => {
    createInterface({ input: child.stdout }).once('line', resolve);
    child.on('exit', () => resolve(null));
  });
  let stderr = '';
  child.stderr.on('data', (d) => (stderr += d));
  return { child, exited, firstLine, stderr: () => stderr };
}

test('the command line prints one JSON line, serves http and https, and stops on SIGTERM', async (t) => {
  const server = runServer(['--demo', '--port', '0', '--https-port', '0', '--access-ttl', '120']);
  t.after(() => server.child.exitCode === null && server.child.kill('SIGKILL'));
  const ready = JSON.parse(await server.firstLine);
  assert.deepEqual(Object.keys(ready), ['http', 'https', 'caFile']);
  assert.match(ready.http, /^http:\/\/127\.0\.0\.1:\d+$/);
  assert.match(ready.https, /^https:\/\/127\.0\.0\.1:\d+$/);
  assert.ok(existsSync(ready.caFile));

  const brix = { url: ready.http, clientId: 'chronodeck-desktop' };
  const tokens = (await tokenRequest(brix, { grant_type: 'refresh_token', refresh_token: demoRefreshToken, client_id: 'chronodeck-desktop' })).json();
  assert.equal(tokens.expires_in, 120);
  const me = await request(`${ready.https}/api/ext/v1/me/timer`, { headers: { Authorization: `Bearer ${tokens.access_token}` }, ca: ready.caFile });
  assert.equal(me.status, 200);
  assert.equal(me.json().items.length, 3);
  await assert.rejects(request(`${ready.https}/api/ext/v1/me`), /self-signed|unable to verify|certificate/i, 'without the test CA the certificate is not trusted');

  server.child.kill('SIGTERM');
  assert.deepEqual(await server.exited, { code: 0, signal: null });
  assert.equal(existsSync(ready.caFile), false, 'the test CA goes with the server');
});

test('bad command lines end with a usage message and exit code 2', async () => {
  for (const args of [['--port', 'eighty'], ['--bogus'], ['--state']]) {
    const server = runServer(args);
    assert.equal(await server.firstLine, null);
    assert.equal((await server.exited).code, 2, args.join(' '));
    assert.match(server.stderr(), /usage:/);
  }
  const unreadable = runServer(['--state', '/nonexistent/state.json']);
  assert.equal((await unreadable.exited).code, 1);
  assert.match(unreadable.stderr(), /state file/);
});

test('the update endpoint offers a registered release to older versions and serves its package', async (t) => {
  const brix = await standinFor(t, { https: true });
  const { access_token: token } = brix.issueTokens();
  const auth = { Authorization: `Bearer ${token}` };
  const endpoint = (version) => `${brix.httpsUrl}/api/ext/v1/app/update/linux/x86_64/${version}`;

  assert.equal((await request(endpoint('3.1.0'), { headers: auth, ca: brix.caFile })).status, 204, 'nothing registered');
  const pkg = Buffer.from('package bytes \u0000\u00ff');
  brix.registerUpdate({ version: '3.2.0', notes: 'Opravy', signature: 'c2lnbmF0dXJl', package: pkg.toString('base64'), fileName: 'chronodeck-3.2.0.tar.gz' });

  const offer = await request(endpoint('3.1.0'), { headers: auth, ca: brix.caFile });
  assert.equal(offer.status, 200);
  const manifest = offer.json();
  assert.deepEqual(Object.keys(manifest), ['version', 'notes', 'pub_date', 'url', 'signature']);
  assert.equal(manifest.version, '3.2.0');
  assert.equal(manifest.signature, 'c2lnbmF0dXJl');
  assert.ok(manifest.url.startsWith(`${brix.httpsUrl}/downloads/`));
  const download = await request(manifest.url, { ca: brix.caFile });
  assert.deepEqual(download.body, pkg);

  for (const current of ['3.2.0', '3.10.0', '4.0.0-beta.1']) {
    assert.equal((await request(endpoint(current), { headers: auth, ca: brix.caFile })).status, 204, current);
  }
  assert.equal((await request(endpoint('3.2.0-rc.1'), { headers: auth, ca: brix.caFile })).status, 200, 'a pre-release is older than its release');
  assert.equal((await request(endpoint('3.1.0'), { ca: brix.caFile })).status, 401);
  assert.equal((await request(endpoint('latest'), { headers: auth, ca: brix.caFile })).status, 400);
});

test('a release can offer another address on the stand-in as its package, as a hostile server would', async (t) => {
  const brix = await standinFor(t, { https: true });
  const { access_token: token } = brix.issueTokens();
  const endpoint = `${brix.httpsUrl}/api/ext/v1/app/update/linux/x86_64/3.1.0`;
  brix.registerUpdate({ version: '99.0.0', signature: 'c2ln', package: '', packageUrl: '/raw/bytes/5000' });
  const offer = await request(endpoint, { headers: { Authorization: `Bearer ${token}` }, ca: brix.caFile });
  assert.equal(offer.json().url, `${brix.httpsUrl}/raw/bytes/5000`);
  for (const packageUrl of ['https://elsewhere.example/x', 'raw/bytes/1', '/with space']) {
    assert.throws(() => brix.registerUpdate({ version: '99.0.0', signature: 'c2ln', package: '', packageUrl }), /packageUrl/);
  }
});
