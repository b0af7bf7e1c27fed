// What the benchmarks share (run them through their .sh wrappers, which give
// a private keyring, D-Bus session and X display): the brix stand-in in demo
// mode (a running timer, three rows, two months of work logs), the program
// signed in against it, the bare-engine reference, a tray host to reach the
// program's menu, the panel opened by the pointer, and CPU and memory samples.
// The program talks to the address it was built with, 127.0.0.1:7311.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startStandin, demoRefreshToken } from '../brix-standin/index.mjs';
import { processTree, readText, treeMemory } from './memory_figures.mjs';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
export const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
const builtServerPort = 7311;

/** CPU ticks (user + system) per process of the tree, as a map pid -> {name, ticks}. */
export function cpuTicks(pid) {
  const out = new Map();
  for (const p of processTree(pid)) {
    const stat = readText(`/proc/${p}/stat`);
    if (!stat) continue;
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    out.set(p, { name: readText(`/proc/${p}/comm`).trim(), ticks: Number(fields[11]) + Number(fields[12]) });
  }
  return out;
}

export const totalTicks = (ticks) => [...ticks.values()].reduce((sum, t) => sum + t.ticks, 0);

/** A process whose standard output is collected; `line(pattern)` waits for a matching line. */
function collect(child) {
  let out = '';
  child.stdout?.on('data', (d) => (out += d));
  return {
    child,
    async line(pattern, timeoutMs = 15_000) {
      const until = Date.now() + timeoutMs;
      while (Date.now() < until) {
        const m = pattern.exec(out);
        if (m) return m;
        await sleep(50);
      }
      return null;
    },
  };
}

function gdbus(dest, path, method, ...args) {
  return execFileSync('gdbus', ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, '--', ...args], {
    encoding: 'utf8',
  }).trim();
}

/**
 * Starts the stand-in, the program and (unless `bare` is false) the bare
 * engine, side by side. `barePush` makes the bare engine also push a 6 KB
 * state into its hidden views every second.
 */
export async function startRun({ bare = true, barePush = false, tray = true } = {}) {
  const scratch = mkdtempSync(join(tmpdir(), 'chronodeck-bench-'));
  const run = join(scratch, 'run');
  mkdirSync(run, { mode: 0o700 });
  const children = [];
  const cleanup = async () => {
    for (const child of children.reverse()) if (child.exitCode === null) child.kill('SIGTERM');
    await sleep(500);
    for (const child of children) if (child.exitCode === null) child.kill('SIGKILL');
    await brix?.close();
    rmSync(scratch, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  };
  let brix = null;
  try {
    brix = await startStandin({ demo: true, https: false, port: builtServerPort });
  } catch (err) {
    await cleanup();
    throw new Error(`the stand-in needs port ${builtServerPort} (the program's built-in server address): ${err}`);
  }
  execFileSync('build/seed_secret', ['brix_refresh_token'], { input: demoRefreshToken });
  let watcher = null;
  if (tray) {
    watcher = collect(spawn('build/sni_watcher', [], { stdio: ['ignore', 'pipe', 'ignore'] }));
    children.push(watcher.child);
    await watcher.line(/^watching /m);
  }
  const env = { ...process.env, XDG_DATA_HOME: join(scratch, 'data'), XDG_CONFIG_HOME: join(scratch, 'config'), XDG_RUNTIME_DIR: run };
  const app = spawn('build/chronodeck', [], { env, stdio: ['ignore', 'ignore', 'ignore'] });
  children.push(app);
  let bareEngine = null;
  if (bare) {
    bareEngine = spawn('build/bare_engine', [join(scratch, 'bare'), ...(barePush ? ['--push-state'] : [])], {
      stdio: ['ignore', 'ignore', 'ignore'],
    });
    children.push(bareEngine);
  }
  const until = Date.now() + 30_000;
  while (brix.streams().length === 0) {
    if (Date.now() > until) {
      await cleanup();
      throw new Error('the program did not open its live stream within 30 s');
    }
    await sleep(100);
  }
  const registered = watcher ? await watcher.line(/^registered (\S+) (\S+)$/m) : null;
  return { brix, app, bare: bareEngine, tray: registered ? { dest: registered[1], path: registered[2] } : null, cleanup };
}

/** Chooses an item of the program's tray menu by its label, as a tray host does. */
export function chooseTrayItem(tray, label) {
  const menu = /objectpath '([^']+)'/.exec(
    gdbus(tray.dest, tray.path, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', 'Menu'),
  )?.[1];
  if (!menu) throw new Error('the tray item has no menu');
  const layout = gdbus(tray.dest, menu, 'com.canonical.dbusmenu.GetLayout', '0', '-1', '[]');
  for (const m of layout.matchAll(/<\((\d+), \{([^}]*)\}, @av \[\]\)>/g)) {
    if (/'label': <'([^']*)'>/.exec(m[2])?.[1] === label) {
      gdbus(tray.dest, menu, 'com.canonical.dbusmenu.Event', m[1], 'clicked', '<int32 0>', '0');
      return;
    }
  }
  throw new Error(`no tray item "${label}"`);
}

function x(...args) {
  try {
    return execFileSync(args[0], args.slice(1), { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
}

/** Ids of the program's shown windows whose name matches. */
export function shownWindows(pid, name) {
  return x('xdotool', 'search', '--all', '--onlyvisible', '--pid', String(pid), '--name', name).split('\n').filter(Boolean);
}

/** Rests the pointer on the hotspot (the panel opens) or far from it (the panel hides after its delay). */
export async function pointPanel(pid, open) {
  const hotspot = shownWindows(pid, '^hotspot$')[0];
  if (!hotspot) return false;
  const info = x('xwininfo', '-id', hotspot);
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)?.[1] ?? 0);
  if (open) x('xdotool', 'mousemove', '--sync', String(field('Absolute upper-left X') + field('Width') / 2), String(field('Absolute upper-left Y') + 1));
  else x('xdotool', 'mousemove', '--sync', '5', '700');
  const until = Date.now() + 5_000;
  while (Date.now() < until) {
    if ((shownWindows(pid, '^panel$').length > 0) === open) return true;
    await sleep(100);
  }
  return false;
}

export { treeMemory };
