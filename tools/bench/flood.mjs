// The event-flood benchmark's body (run it through flood.sh, which provides
// the private keyring and display). Ports are chosen free.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStandin, demoRefreshToken } from '../brix-standin/index.mjs';

const floodEvents = Number(process.env.FLOOD_EVENTS ?? 400_000);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
    s.on('error', reject);
  });
}

function tree(pid) {
  const out = [pid];
  for (const task of safe(() => execFileSync('ls', [`/proc/${pid}/task`]).toString().split('\n').filter(Boolean), [])) {
    const children = safe(() => readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim(), '');
    for (const child of children.split(/\s+/).filter(Boolean)) out.push(...tree(Number(child)));
  }
  return out;
}

function safe(f, fallback) {
  try {
    return f();
  } catch {
    return fallback;
  }
}

/** USS and PSS in kB, and CPU ticks, summed over the process and its descendants. */
function sample(pid) {
  let uss = 0;
  let pss = 0;
  let ticks = 0;
  for (const p of tree(pid)) {
    const rollup = safe(() => readFileSync(`/proc/${p}/smaps_rollup`, 'utf8'), '');
    const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))?.[1] ?? 0);
    uss += field('Private_Clean') + field('Private_Dirty');
    pss += field('Pss');
    const stat = safe(() => readFileSync(`/proc/${p}/stat`, 'utf8'), '');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    ticks += Number(fields[11] ?? 0) + Number(fields[12] ?? 0);
  }
  return { uss, pss, ticks };
}

const mb = (kb) => `${(kb / 1024).toFixed(1)} MB`;

async function flood(brix, pid, label, names, count = floodEvents, data = {}) {
  const base = sample(pid);
  let peak = { uss: base.uss, pss: base.pss };
  const started = Date.now();
  brix.floodEvents(count, names.length === 1 ? names[0] : names, data);
  // Idle again: under 10% of one core over a 500 ms window, after the burst.
  let last = sample(pid);
  let lastAt = Date.now();
  let recoveredMs = null;
  while (Date.now() - started < 300_000) {
    await sleep(100);
    const now = sample(pid);
    peak = { uss: Math.max(peak.uss, now.uss), pss: Math.max(peak.pss, now.pss) };
    if (Date.now() - lastAt >= 500) {
      const share = (now.ticks - last.ticks) / hz / ((Date.now() - lastAt) / 1000);
      if (share < 0.1 && Date.now() - started > 600) {
        recoveredMs = lastAt - started;
        break;
      }
      last = now;
      lastAt = Date.now();
    }
  }
  // What stays once idle: the engine returns its collected heap a few seconds later.
  await sleep(10_000);
  const end = sample(pid);
  console.log(
    `${label}: ${count} events; peak USS ${mb(peak.uss)} (baseline ${mb(base.uss)}), ` +
      `peak PSS ${mb(peak.pss)} (baseline ${mb(base.pss)}); ` +
      (recoveredMs === null ? 'not idle again within 300 s' : `idle again after ${(recoveredMs / 1000).toFixed(1)} s`) +
      `; 10 s later USS ${mb(end.uss)} (${end.uss >= base.uss ? '+' : '-'}${mb(Math.abs(end.uss - base.uss))} from the baseline)`,
  );
}

const scratch = mkdtempSync(join(tmpdir(), 'chronodeck-flood-'));
const run = join(scratch, 'run');
mkdirSync(run, { mode: 0o700 });
const brix = await startStandin({ demo: true, https: false });
execFileSync('build/seed_secret', ['brix_refresh_token'], { input: demoRefreshToken });
const app = spawn('build/chronodeck', ['--automation'], {
  env: {
    ...process.env,
    XDG_DATA_HOME: join(scratch, 'data'),
    XDG_CONFIG_HOME: join(scratch, 'config'),
    XDG_RUNTIME_DIR: run,
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${await freePort()}`,
    CHRONODECK_BRIX_URL: brix.url.replace(/\/+$/, ''),
  },
  stdio: ['ignore', 'ignore', 'ignore'],
});
const exited = new Promise((resolve) => app.on('exit', (code, signal) => resolve({ code, signal })));
try {
  const until = Date.now() + 30_000;
  while (brix.streams().length === 0) {
    if (Date.now() > until) throw new Error('the program did not open its live stream within 30 s');
    await sleep(100);
  }
  await sleep(3_000);
  await flood(brix, app.pid, 'one event name', ['timer.flood']);
  await flood(brix, app.pid, 'two names taking turns', ['flood.a', 'flood.b']);
  // Nothing merges here: only the bounded queue and its entry rate hold memory down.
  const distinct = Math.min(floodEvents, 40_000);
  await flood(brix, app.pid, 'a new name every event', Array.from({ length: distinct }, (_, i) => `flood.${i}`), distinct);
  // Payloads of 1 KB and 100 KB, two names taking turns.
  const text = (bytes) => ({ text: 'x'.repeat(bytes) });
  await flood(brix, app.pid, '1 KB payloads', ['flood.c', 'flood.d'], Math.min(floodEvents, 200_000), text(1024));
  await flood(brix, app.pid, '100 KB payloads', ['flood.e', 'flood.f'], Math.min(floodEvents, 2_000), text(100 * 1024));
  const asked = Date.now();
  app.kill('SIGTERM');
  const end = await Promise.race([exited, sleep(20_000).then(() => null)]);
  console.log(end ? `SIGTERM to exit: ${Date.now() - asked} ms (code ${end.code})` : 'SIGTERM: still running after 20 s');
} finally {
  if (app.exitCode === null) app.kill('SIGKILL');
  await brix.close();
  rmSync(scratch, { recursive: true, force: true });
}
