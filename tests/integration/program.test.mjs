// The real program under Xvfb: its windows, its log, a second launch, a
// fatal start and an orderly end.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, chownSync, existsSync, readFileSync, statSync, symlinkSync, writeFileSync, mkdirSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { freePort, makeHome, start, runToEnd, windowsOf, waitFor } from './program.mjs';

// The program's own windows (the toolkit and the web engine add helper windows of their own).
const tableTitles = new Set(['Chronodeck', 'hotspot', 'panel', 'Odeslat tento úkol', 'Odeslat do worklogů',
  'Přidat požadavek', 'Nastavení', 'Nová verze', 'alert']);

const linePattern = /^\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[[^\]]+\]\[(INFO|WARN|ERROR)\] /;

test('start: only the strip and the hotspot show, on top, the strip sized by its page and centred at the top edge', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  const run = start(home);
  assert.equal(await run.started, true, run.err());
  const visible = await waitFor(() => {
    const shown = windowsOf(run.child.pid).filter((w) => w.viewable && tableTitles.has(w.name));
    return shown.length >= 2 ? shown : null;
  });
  assert.ok(visible, 'no visible windows');
  const names = visible.map((w) => w.name).sort();
  assert.deepEqual(names, ['Chronodeck', 'hotspot']);
  // The page measures the strip's content and re-places it (the start-up placement used the table's 760 x 24).
  // Its new size and its new position arrive one after the other: wait for both.
  const centred = (w) => Math.floor((1920 - w.width) / 2 + 0.5);
  const placed = await waitFor(() => {
    const shown = windowsOf(run.child.pid).filter((w) => w.viewable);
    const strip = shown.find((w) => w.name === 'Chronodeck');
    const hotspot = shown.find((w) => w.name === 'hotspot');
    // The hotspot follows the strip's new place a moment later.
    const settled = hotspot && hotspot.x >= strip?.x && hotspot.x + hotspot.width <= strip.x + strip.width;
    return strip && strip.width !== 760 && strip.x === centred(strip) && settled ? { strip, hotspot } : null;
  });
  assert.ok(placed, 'the strip was not placed by its page');
  const { strip, hotspot } = placed;
  // Centred at the top of a 1920-pixel display (halves round up).
  assert.equal(strip.x, centred(strip));
  assert.equal(strip.y, 0);
  // The hotspot lies over the strip's time label, along the top edge, 3 pixels high and at least 40 wide.
  assert.equal(hotspot.y, 0);
  assert.equal(hotspot.height, 3);
  assert.ok(hotspot.width >= 40, `hotspot ${hotspot.width} wide`);
  assert.ok(hotspot.x >= strip.x && hotspot.x + hotspot.width <= strip.x + strip.width, JSON.stringify(placed));
  for (const w of visible) {
    assert.ok(w.above, `${w.name} is not kept above`);
    assert.ok(w.skipTaskbar, `${w.name} has a taskbar entry`);
  }
  // All ten windows exist from the start (the hidden ones are not viewable).
  // A hidden window gets its X properties when the toolkit realizes it, which a loaded machine may still be doing.
  const hiddenTitles = ['panel', 'Odeslat tento úkol', 'Odeslat do worklogů', 'Přidat požadavek', 'Nastavení', 'Nová verze', 'alert'];
  const missingOf = () => {
    const names = new Set(windowsOf(run.child.pid).map((w) => w.name));
    return hiddenTitles.filter((title) => !names.has(title));
  };
  await waitFor(() => missingOf().length === 0);
  for (const title of missingOf()) assert.fail(`window ${title} missing`);
});

test('log: user-only folder and file, UTC line form; a second launch hands over and writes nothing', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  const run = start(home);
  assert.equal(await run.started, true, run.err());
  const logFile = join(home.logDir, 'Chronodeck.log');
  assert.equal(statSync(home.logDir).mode & 0o777, 0o700);
  assert.equal(statSync(logFile).mode & 0o777, 0o600);
  const before = readFileSync(logFile, 'utf8');
  for (const line of before.trim().split('\n')) assert.match(line, linePattern);

  // The main window's page adds the version (and the user) to its title once it has loaded.
  const tableTitle = (name) => (name.startsWith('Chronodeck ') ? 'Chronodeck' : name);
  const titles = () => windowsOf(run.child.pid).map((w) => tableTitle(w.name)).filter((n) => tableTitles.has(n)).sort();
  const titlesBefore = titles();
  const second = await runToEnd(home, ['chronodeck://open?x=1|2', 'a|b', '']);
  assert.equal(second.code, 0, second.stderr);
  assert.equal(second.stdout, '', 'the second launch logged');
  // The running instance took the hand-off (and its deep link); the second one opened no log.
  const after = await waitFor(() => {
    const text = readFileSync(logFile, 'utf8');
    return text.includes('deep link received') ? text : null;
  });
  assert.ok(after, 'the running instance did not receive the hand-off');
  assert.equal(after.match(/Chronodeck 3\.1\.0 started/g).length, 1);
  assert.deepEqual(titles(), titlesBefore, 'the hand-off changed the windows');
  assert.equal(run.child.exitCode, null, 'the first instance ended');
});

test('a termination request ends the program with code 0', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  const run = start(home);
  assert.equal(await run.started, true, run.err());
  process.kill(run.child.pid, 'SIGTERM');
  const { code } = await run.exited;
  assert.equal(code, 0);
  assert.match(readFileSync(join(home.logDir, 'Chronodeck.log'), 'utf8'), /\[INFO\] Chronodeck stopped/);
});

// Whether a process has a handler of its own for a signal (from /proc).
function catches(pid, signum) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const mask = BigInt(`0x${status.match(/^SigCgt:\s*([0-9a-f]+)$/m)[1]}`);
    return (mask & (1n << BigInt(signum - 1))) !== 0n;
  } catch {
    return false;
  }
}

test('a termination request during start-up, and a hang-up once running, end the program in order', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  const socket = join(home.env.XDG_RUNTIME_DIR, 'cz.quorvex.chronodeck', 'cz.quorvex.chronodeck-sic.sock');

  const early = start(home);
  await waitFor(() => catches(early.child.pid, 15) || early.child.exitCode !== null, 10000);
  assert.equal(early.out().includes('started'), false, 'SIGTERM was only taken once the program had started');
  process.kill(early.child.pid, 'SIGTERM');
  assert.deepEqual(await early.exited, { code: 0, signal: null });
  assert.equal(existsSync(socket), false, 'the hand-off socket was left behind');

  const running = start(home);
  assert.equal(await running.started, true, running.err());
  assert.equal(existsSync(socket), true);
  process.kill(running.child.pid, 'SIGHUP');
  assert.deepEqual(await running.exited, { code: 0, signal: null });
  assert.equal(existsSync(socket), false, 'the hand-off socket was left behind');
  assert.match(readFileSync(join(home.logDir, 'Chronodeck.log'), 'utf8'), /\[INFO\] Chronodeck stopped/);
});

test('a log file that is a FIFO ends the start with 101 at once and holds no later launch', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  mkdirSync(home.logDir, { recursive: true, mode: 0o700 });
  execFileSync('mkfifo', [join(home.logDir, 'Chronodeck.log')]);
  for (const attempt of ['first', 'second']) {
    const result = await runToEnd(home, [], 15000);
    assert.equal(result.code, 101, `${attempt}: ${result.stderr}`);
    assert.match(result.stderr, /running the application failed: .*not a regular file/, attempt);
  }
});

test('the data folder, its tray folder and the page storage are made user-only when left open to others', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  const dataDir = join(home.env.XDG_DATA_HOME, 'cz.quorvex.chronodeck');
  mkdirSync(join(dataDir, 'tray'), { recursive: true });
  chmodSync(dataDir, 0o777);
  chmodSync(join(dataDir, 'tray'), 0o777);
  const run = start(home);
  assert.equal(await run.started, true, run.err());
  for (const name of ['.', 'tray', 'webview', 'webview-cache']) {
    assert.equal(statSync(join(dataDir, name)).mode & 0o777, 0o700, name);
  }
});

test('a page storage folder that is a link is refused: code 101, the reason logged, nothing written where it leads', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  const dataDir = join(home.env.XDG_DATA_HOME, 'cz.quorvex.chronodeck');
  const elsewhere = join(home.root, 'open-to-all');
  mkdirSync(dataDir, { recursive: true });
  mkdirSync(elsewhere, { mode: 0o777 });
  chmodSync(elsewhere, 0o777);
  symlinkSync(elsewhere, join(dataDir, 'webview'));
  const result = await runToEnd(home);
  assert.equal(result.code, 101, result.stderr);
  const reason = `the folder ${join(dataDir, 'webview')} is a symbolic link`;
  assert.ok(result.stderr.includes(`running the application failed: the page's storage: ${reason}`), result.stderr);
  assert.ok(readFileSync(join(home.logDir, 'Chronodeck.log'), 'utf8').includes(reason), 'the reason is not in the log');
  assert.deepEqual(readdirSync(elsewhere), []);
  assert.equal(statSync(elsewhere).mode & 0o777, 0o777);
});

test('a log or tray folder of another user is refused: code 101, the reason given, nothing written in it', {
  skip: process.getuid() !== 0 && 'giving a folder to another user takes root',
}, async (t) => {
  const nobody = 65534;
  for (const { folder, notice, logged } of [
    // The log cannot take its own refusal: standard error carries it.
    { folder: 'logs', notice: 'running the application failed: ', logged: false },
    { folder: 'tray', notice: "the application's setup failed: tray icon: ", logged: true },
  ]) {
    const home = makeHome();
    t.after(home.cleanup);
    const dataDir = join(home.env.XDG_DATA_HOME, 'cz.quorvex.chronodeck');
    const foreign = join(dataDir, folder);
    mkdirSync(foreign, { recursive: true, mode: 0o700 });
    chownSync(foreign, nobody, nobody);
    const result = await runToEnd(home);
    assert.equal(result.code, 101, `${folder}: ${result.stderr}`);
    const reason = `the folder ${foreign} belongs to another user; it is not used`;
    assert.ok(result.stderr.includes(notice + reason), result.stderr);
    if (logged) {
      assert.ok(readFileSync(join(home.logDir, 'Chronodeck.log'), 'utf8').includes(reason), 'the reason is not in the log');
    }
    assert.deepEqual(readdirSync(foreign), [], folder);
    assert.equal(statSync(foreign).uid, nobody, folder);
  }
});

test('a refused deep link is logged with its reason, from the command line and from a second launch', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  // A paragraph separator, then a line break: neither may pass, nor reach the log raw.
  const run = start(home, ['chronodeck://open?code=secret\u2029x']);
  assert.equal(await run.started, true, run.err());
  const second = await runToEnd(home, ['chronodeck://open?code=secret\nx']);
  assert.equal(second.code, 0, second.stderr);
  const logFile = join(home.logDir, 'Chronodeck.log');
  const log = await waitFor(() => {
    const text = readFileSync(logFile, 'utf8');
    return text.includes('U+000A') ? text : null;
  });
  assert.ok(log, readFileSync(logFile, 'utf8'));
  const refusals = log.split('\n').filter((line) => line.includes('deep link refused'));
  assert.deepEqual(refusals.map((line) => line.replace(/^\[[^\]]+\]\[[^\]]+\]/, '')), [
    '[chronodeck::deep_link][WARN] deep link refused: it holds the control character U+2029',
    '[chronodeck::deep_link][WARN] deep link refused: it holds the control character U+000A',
  ]);
  assert.equal(log.includes('secret'), false, 'the link reached the log');
  assert.equal(log.includes('deep link received'), false);
});

test('a log folder that cannot be made is fatal: code 101 and a notice on standard error', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  mkdirSync(join(home.env.XDG_DATA_HOME, 'cz.quorvex.chronodeck'), { recursive: true });
  writeFileSync(home.logDir, 'not a folder');
  const result = await runToEnd(home);
  assert.equal(result.code, 101);
  assert.match(result.stderr, /running the application failed: /);
});

test('an active log file of exactly 5,000,000 bytes is rotated at start', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  mkdirSync(home.logDir, { recursive: true, mode: 0o700 });
  writeFileSync(join(home.logDir, 'Chronodeck.log'), 'x'.repeat(5_000_000), { mode: 0o600 });
  const run = start(home);
  assert.equal(await run.started, true, run.err());
  const rotated = readdirSync(home.logDir).filter((n) => /^Chronodeck_\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.log$/.test(n));
  assert.equal(rotated.length, 1);
  assert.ok(statSync(join(home.logDir, 'Chronodeck.log')).size < 5_000_000);
});

// Remote control by a WebDriver session needs both the program's own argument
// and the driver's inspector address; a normal start is unchanged.
// The web engine listens on the inspector address: a free port each time.
const inspectorAddress = async () => `127.0.0.1:${await freePort()}`;
const automationCases = [
  { name: 'a normal start', args: [], inspector: false, env: {}, allowed: false },
  { name: 'the argument alone', args: ['--automation'], inspector: false, env: {}, allowed: false },
  { name: 'the inspector address alone', args: [], inspector: true, env: {}, allowed: false },
  { name: 'a test server address alone', args: [], inspector: false, env: { CHRONODECK_BRIX_URL: 'http://brix.example.com' }, allowed: false },
  { name: 'both', args: ['--automation'], inspector: true, env: {}, allowed: true },
];

for (const { name, args, inspector, env, allowed } of automationCases) {
  test(`automation with ${name}: ${allowed ? 'allowed' : 'off'}`, async (t) => {
    const home = makeHome();
    t.after(home.cleanup);
    Object.assign(home.env, env, inspector ? { WEBKIT_INSPECTOR_SERVER: await inspectorAddress() } : {});
    const run = start(home, args);
    assert.equal(await run.started, true, run.err());
    const log = readFileSync(join(home.logDir, 'Chronodeck.log'), 'utf8');
    assert.equal(/remote control by a WebDriver session is allowed/.test(log), allowed, log);
  });
}

test('under automation a test server address off the loopback is fatal', async (t) => {
  const home = makeHome();
  t.after(home.cleanup);
  Object.assign(home.env, { WEBKIT_INSPECTOR_SERVER: await inspectorAddress(), CHRONODECK_BRIX_URL: 'http://brix.example.com' });
  const result = await runToEnd(home, ['--automation']);
  assert.equal(result.code, 101);
  assert.match(result.stderr, /CHRONODECK_BRIX_URL must be an http\(s\) loopback address/);
});
