// Runs the real program for tests: a private data, config and runtime folder
// per run, on the X display the test runner provides (tests/with-display.sh).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, chmodSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { projectVersion } from '../../tools/project_version.mjs';

export const repoRoot = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const binary = process.env.CHRONODECK_BINARY ?? join(repoRoot, 'build', 'chronodeck');

export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'chronodeck-it-'));
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_RUNTIME_DIR: join(root, 'run'),
  };
  mkdirSync(env.XDG_RUNTIME_DIR, { recursive: true });
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  const runs = [];
  return {
    root,
    env,
    runs,
    logDir: join(env.XDG_DATA_HOME, 'cz.quorvex.chronodeck', 'logs'),
    // Ends every program started in this home first: they write into it.
    cleanup: async () => {
      for (const run of runs) await stop(run);
      rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
    },
  };
}

/** Starts the program; resolves once it has logged its start (or ended). */
export function start(home, args = []) {
  // Its own process group, so the web engine's helper processes end with it.
  const child = spawn(binary, args, { env: home.env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let stdout = '';
  let stderr = '';
  child.stdout.on('data', (d) => (stdout += d));
  child.stderr.on('data', (d) => (stderr += d));
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  home.runs.push({ child, exited });
  let ended = false;
  exited.then(() => (ended = true));
  const started = new Promise((resolve) => {
    const check = () => {
      if (stdout.includes(`Chronodeck ${projectVersion} started`)) resolve(true);
      else if (ended) resolve(false);
      else setTimeout(check, 50);
    };
    check();
  });
  return { child, exited, started, out: () => stdout, err: () => stderr };
}

function signalGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // the group is gone already
  }
}

/** Ends a started program and its helper processes, and waits (before its folders are removed). */
export async function stop(run) {
  if (run.child.exitCode === null && run.child.signalCode === null) {
    signalGroup(run.child, 'SIGTERM');
    const timer = setTimeout(() => signalGroup(run.child, 'SIGKILL'), 3000);
    await run.exited;
    clearTimeout(timer);
  }
  signalGroup(run.child, 'SIGKILL');
  // The web engine's helpers go with the group; the folders are theirs until then.
  await waitFor(() => !groupRunning(run.child.pid), 5000);
}

/** True while a process of the group `pgid` runs (one that is dead and waits for its parent does not). */
function groupRunning(pgid) {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue; // ended meanwhile
    }
    // After the command name in parentheses: state, parent, process group.
    const [state, , group] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(group) === pgid && state !== 'Z') return true;
  }
  return false;
}

/** Runs the program to its end (a second launch, a failing start). */
export function runToEnd(home, args = [], timeoutMs = 20000) {
  const run = start(home, args);
  const timer = setTimeout(() => signalGroup(run.child, 'SIGKILL'), timeoutMs);
  return run.exited.then(async (result) => {
    clearTimeout(timer);
    signalGroup(run.child, 'SIGKILL');
    return { ...result, stdout: run.out(), stderr: run.err() };
  });
}

export function x(cmd, ...args) {
  return execFileSync(cmd, args, { encoding: 'utf8' }).trim();
}

/**
 * Top-level windows of a process with their name, role, geometry and state atoms.
 * The tray's stand-in icon for desktops without a StatusNotifier host (class
 * "chronodeck", "chronodeck") is not one of the program's own windows and is left out.
 */
export function windowsOf(pid) {
  // A window that goes away while xdotool walks the tree (the toolkit's and the
  // engine's short-lived helper windows) ends the walk with an X error and a
  // partial list: the walk is taken again. The pid alone: with a name pattern
  // as well, xdotool matches either (every window on the display).
  let ids = null;
  for (let attempt = 0; attempt < 5 && ids === null; attempt++) {
    try {
      ids = x('xdotool', 'search', '--pid', String(pid)).split('\n').filter(Boolean);
    } catch {
      ids = null;
    }
  }
  if (ids === null) return [];
  return ids.flatMap((id) => {
    let info, props;
    try {
      info = x('xwininfo', '-id', id);
      props = x('xprop', '-id', id, '_NET_WM_STATE', 'WM_NAME', 'WM_WINDOW_ROLE', 'WM_CLASS');
    } catch {
      return []; // gone since the walk
    }
    const num = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1]);
    return [{
      trayIcon: props.includes('WM_CLASS(STRING) = "chronodeck", "chronodeck"'),
      id,
      name: /WM_NAME\(\w+\) = "(.*)"/.exec(props)?.[1] ?? '',
      // The window table's label of one of the program's own windows.
      role: /WM_WINDOW_ROLE\(\w+\) = "(.*)"/.exec(props)?.[1] ?? '',
      viewable: /Map State: IsViewable/.test(info),
      x: num('Absolute upper-left X'),
      y: num('Absolute upper-left Y'),
      width: num('Width'),
      height: num('Height'),
      above: props.includes('_NET_WM_STATE_ABOVE'),
      skipTaskbar: props.includes('_NET_WM_STATE_SKIP_TASKBAR'),
    }];
  }).filter((w) => !w.trayIcon);
}

/** A loopback port that was free a moment ago, for a program that takes no port 0 (the WebDriver, the inspector). */
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function waitFor(check, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > until) return value;
    await sleep(100);
  }
}
