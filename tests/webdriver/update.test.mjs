// The self-update in the real program against the brix stand-in over https
// with its test CA: nothing offered, a newer version offered in the prompt and
// the banners, a tampered package refused with the program file unchanged, a
// trickling download dismissed from the prompt, and a good package installed
// and started in place of the running program, without the deep link the
// program was started with.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { signRelease } from '../../tools/brix-standin/index.mjs';
import { binary } from '../integration/program.mjs';
import { projectVersion } from '../../tools/project_version.mjs';
import { startProgram, waitFor } from './harness.mjs';

const work = mkdtempSync(join(tmpdir(), 'chronodeck-update-'));
const program = join(work, 'bin-chronodeck');
const marker = join(work, 'restarted');
const updatePath = `/api/ext/v1/app/update/linux/x86_64/${projectVersion}`;
// The offered version: the next major one after the program's own.
const offered = `${Number(projectVersion.split('.')[0]) + 1}.0.0`;
const offeredPattern = offered.replaceAll('.', '\\.');

let app;
before(async () => {
  // A copy the update may replace; the build's own program stays as it is.
  copyFileSync(binary, program);
  chmodSync(program, 0o755);
  app = await startProgram({
    program,
    standin: { https: true },
    // A deep link the program was started with is taken once, not again by the restart.
    args: ['chronodeck://open/T1'],
    env: (standin) => ({ CHRONODECK_TEST_UPDATE_SERVER: standin.httpsUrl, CHRONODECK_TEST_CA_FILE: standin.caFile }),
  });
});
after(async () => {
  await app?.stop();
  rmSync(work, { recursive: true, force: true });
});

/** The package signed with this build's update key as release `offered`, as the endpoint sends its signature. */
function signed(bytes) {
  const arch = { x64: 'x86_64', arm64: 'aarch64', ia32: 'i686' }[process.arch] ?? process.arch;
  return signRelease({ secretKey: join(dirname(binary), 'update-signing', 'update.key'), bytes, version: offered, arch });
}

// The new "program": says it was started, with which arguments, and whether the instance lock was free.
const newProgram = `#!/bin/sh
lock="$XDG_RUNTIME_DIR/cz.quorvex.chronodeck/cz.quorvex.chronodeck-sim.lock"
if flock -n "$lock" true; then free=yes; else free=no; fi
printf 'version ${offered}\\nlock free: %s\\nargs: %s\\n' "$free" "$*" > '${marker}'
`;

const reload = async (label) => {
  await app.run(label, 'location.reload()');
  await app.waitInPage(label, "return document.readyState === 'complete' && !!document.querySelector('[data-view]')");
};
const updateRequests = async () => (await app.standin.requests({ path: updatePath })).filter((r) => r.scheme === 'https');

test('nothing newer: the three windows check with the bearer token and offer nothing', async () => {
  // The main window checks when its page starts, at its first show.
  await app.invoke('panel', 'show_main');
  const seen = await waitFor(async () => {
    const r = await updateRequests();
    return r.length >= 3 ? r : null;
  }, { message: 'the checks of the panel, the update window and the main window' });
  for (const r of seen) assert.match(r.headers.authorization, /^Bearer \S+$/);
  assert.equal(await app.run('update', 'return document.visibilityState'), 'hidden');
  for (const label of ['panel', 'main']) {
    assert.equal(await app.run(label, "return document.querySelector('[data-update-banner]') === null"), true, label);
  }
});

test('a newer version: the prompt comes up and the banners offer it; a tampered package is refused', async () => {
  const before = readFileSync(program);
  await app.standin.registerUpdate({
    version: offered,
    package: Buffer.from(newProgram).toString('base64'),
    signature: signed('another program'),
  });
  for (const label of ['update', 'panel', 'main']) await reload(label);

  await app.waitInPage('update', "return document.visibilityState === 'visible'", { message: 'the prompt shown' });
  const prompt = await app.run('update', "return document.querySelector('[data-view]').textContent");
  assert.match(prompt, /Nová verze k dispozici/);
  assert.match(prompt, new RegExp(`Je dostupná verze v${offeredPattern}\\. Chceš ji nainstalovat a restartovat aplikaci\\?`));
  for (const label of ['panel', 'main']) {
    const banner = await app.waitInPage(label, "return document.querySelector('[data-update-banner]')?.textContent");
    assert.match(banner, new RegExp(`Nová verze v${offeredPattern} je k dispozici`), label);
  }

  const card = await app.run('update', `const r = document.querySelector('[data-dialog-card]').getBoundingClientRect();
    return { width: r.width, inner: innerWidth };`);
  assert.deepEqual(card, { width: 440, inner: 440 }, 'the window takes the prompt card\'s width');
  await app.screenshot('update', 'update-prompt');

  await app.switchTo('update');
  await app.driver.findElement({ css: '[data-update-apply]' }).click();
  const error = await app.waitInPage('update', "return document.querySelector('[data-update-error]')?.textContent", {
    timeoutMs: 20000,
  });
  assert.equal(error, "Aktualizace selhala: the update's signature does not match its content");
  assert.deepEqual(readFileSync(program), before, 'the program file is unchanged');
  assert.equal(await app.run('update', "return document.querySelector('[data-update-apply]').disabled"), false);
});

test('a download that only trickles can be dismissed: the prompt goes, nothing is installed', async () => {
  const before = readFileSync(program);
  // One byte every 700 ms: slower than any package could arrive, yet never a stall.
  const trickle = app.standin.registerRawStream({
    chunks: Array.from({ length: 200 }, () => ({ text: 'x', delayMs: 700 })),
    headers: { 'Content-Type': 'application/octet-stream' },
    end: 'hold',
  });
  await app.standin.registerUpdate({
    version: offered,
    package: Buffer.from(newProgram).toString('base64'),
    signature: signed(newProgram),
    packageUrl: trickle.path,
  });
  await app.switchTo('update');
  await app.driver.findElement({ css: '[data-update-apply]' }).click();
  await waitFor(async () => (await app.standin.requests({ path: trickle.path })).length > 0, {
    message: 'the download started',
  });
  assert.equal(await app.run('update', "return document.querySelector('[data-update-apply]').textContent"), 'Aktualizuji…');

  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
  await app.waitInPage('update', "return document.visibilityState === 'hidden'", { message: 'the prompt hidden' });
  await waitFor(() => /download_and_install failed: the update was cancelled/.test(app.log()), {
    message: 'the running update stopped',
  });
  assert.equal(await app.run('update', "return document.querySelector('[data-update-apply]') === null"), true);
  assert.deepEqual(readFileSync(program), before, 'the program file is unchanged');
});

test('a good package replaces the program file and the program starts anew from it', async () => {
  await app.standin.registerUpdate({
    version: offered,
    package: Buffer.from(newProgram).toString('base64'),
    signature: signed(newProgram),
  });
  // The prompt was dismissed: the page starts again and checks once more.
  await reload('update');
  await app.waitInPage('update', "return document.querySelector('[data-update-apply]') !== null", {
    message: 'the prompt offers the update again',
  });
  // The install checks again first and takes the fresh offer.
  await app.switchTo('update');
  await app.driver.findElement({ css: '[data-update-apply]' }).click();
  await waitFor(() => existsSync(marker), { timeoutMs: 30000, message: 'the new program started' });
  assert.equal(readFileSync(program, 'utf8'), newProgram);
  const started = readFileSync(marker, 'utf8');
  assert.match(started, new RegExp(`^version ${offeredPattern}$`, 'm'));
  assert.match(started, /^lock free: yes$/m, 'the ending program let go of the instance lock first');
  assert.match(started, /^args: --automation$/m, 'the restart carries no deep link');
  assert.match(app.log(), /Chronodeck restarting/);
});
