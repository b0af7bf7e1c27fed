// Drives the real program through WebDriver: starts the brix stand-in (free
// port), WebKit's WebDriver (free port) and the program in a private data
// folder, maps every window handle to its window label, and ends everything it
// started. Runs under tests/run-with-keyring.sh tests/with-display.sh (see
// README.md in this folder).
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { Socket } from 'node:net';
import { basename, dirname, join } from 'node:path';
import { Builder } from 'selenium-webdriver';
import { startStandin, demoRefreshToken } from '../../tools/brix-standin/index.mjs';
import { binary, freePort, makeHome, repoRoot, sleep, stop, windowsOf } from '../integration/program.mjs';

/** Screenshots land here (kept out of git). */
export const artifactsDir = process.env.CHRONODECK_TEST_ARTIFACTS ?? join(repoRoot, 'tests', 'artifacts');
/** Every window of the table, in table order. */
export const windowLabels = ['strip', 'hotspot', 'panel', 'finish', 'send', 'add', 'settings', 'update', 'alert', 'main'];
/** Windows that load their page only when first needed (their first show or opening event). */
export const pagesOnDemand = ['finish', 'send', 'add', 'settings', 'alert', 'main'];
/** Windows whose page loads at start. */
export const pagesAtStart = windowLabels.filter((l) => !pagesOnDemand.includes(l));

// Session start takes about half a second.
const defaultSessionLimitMs = 20000;

function withTimeout(promise, ms, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

/** Polls `check` until it returns a truthy value; throws with `message` after `timeoutMs`. */
export async function waitFor(check, { timeoutMs = 10000, message = 'condition', intervalMs = 100 } = {}) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > until) throw new Error(`timed out waiting for ${message} (last: ${describe(last)})`);
    await sleep(intervalMs);
  }
}

function describe(value) {
  if (value instanceof Error) return value.message;
  try {
    return JSON.stringify(value);
  } catch {
    return String(value);
  }
}

/**
 * Starts the stand-in, the driver and the program, and opens a session.
 * Options: standin (options of startStandin; default demo data over http),
 * signedIn (default true: the demo refresh token is stored in the keyring
 * first; false: the keyring holds none, as the files of one run share one
 * keyring), args (more program arguments), env (more environment, or a
 * function of the started stand-in answering it), program (the program file),
 * sessionLimitMs (time limit of the session start), automationArgument
 * (default true; false only to see the program refuse the session).
 */
export async function startProgram({
  standin: standinOptions = {},
  signedIn = true,
  args = [],
  env = {},
  sessionLimitMs = defaultSessionLimitMs,
  automationArgument = true,
  program = binary,
} = {}) {
  const app = new Program();
  try {
    await app.start({ standinOptions, signedIn, args, env, sessionLimitMs, automationArgument, program });
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}

class Program {
  constructor() {
    this.home = makeHome();
    this.handles = new Map(); // window label -> handle
    this.current = null;
  }

  async start({ standinOptions, signedIn, args, env, sessionLimitMs, automationArgument, program }) {
    this.standin = await startStandin({ demo: true, https: false, ...standinOptions });
    storeRefreshToken(signedIn ? demoRefreshToken : null, this.home.env);
    this.launch = { args, env, sessionLimitMs, automationArgument, program };
    await this.startSession();
  }

  /** Starts the driver and a session that launches the program in this run's folders. */
  async startSession() {
    const { args, env, sessionLimitMs, automationArgument, program } = this.launch;
    const port = await freePort();
    this.driverOut = '';
    this.driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
      // The driver starts the program with its own environment.
      env: { ...this.home.env, CHRONODECK_BRIX_URL: this.standin.url, ...(typeof env === 'function' ? env(this.standin) : env) },
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    this.driverProcess.stdout.on('data', (d) => (this.driverOut += d));
    this.driverProcess.stderr.on('data', (d) => (this.driverOut += d));
    this.driverExited = new Promise((resolve) => this.driverProcess.on('exit', resolve));
    await waitFor(() => portOpen(port), { timeoutMs: 10000, message: 'the WebDriver server' });
    const capabilities = {
      browserName: 'chronodeck',
      'webkitgtk:browserOptions': { binary: program, args: [...(automationArgument ? ['--automation'] : []), ...args] },
    };
    // A program that ends at start leaves the driver waiting for ever.
    this.driver = await withTimeout(
      new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capabilities).build(),
      sessionLimitMs,
      'session start',
    ).catch((error) => {
      throw new Error(`${error.message}\n--- driver and program output:\n${this.driverOut}\n--- log:\n${this.log()}`);
    });
    await this.mapWindows();
  }

  /** Ends the program (with its session and driver) and starts it again in the same folders, stand-in and keyring. */
  async restart() {
    await this.endSession();
    await this.startSession();
  }

  async endSession() {
    if (this.driver) {
      await withTimeout(this.driver.quit(), 5000, 'session end').catch(() => {});
      this.driver = null;
    }
    // The program is the driver's child, in the driver's process group.
    if (this.driverProcess) await stop({ child: this.driverProcess, exited: this.driverExited });
    this.driverProcess = null;
    this.current = null;
  }

  /** Waits until every window whose page loads at start has loaded it from the app origin; maps handles by label. */
  async mapWindows() {
    this.handles.clear();
    await waitFor(() => this.mapLoadedWindows(pagesAtStart), {
      timeoutMs: 20000,
      message: 'every window loaded from app://localhost',
    });
  }

  /**
   * Maps the handles of the windows whose page has loaded; true once `wanted`
   * are all mapped. A window's page may load later (pagesOnDemand).
   */
  async mapLoadedWindows(wanted) {
    const handles = await this.driver.getAllWindowHandles();
    if (handles.length < windowLabels.length) return false;
    const mapped = new Set(this.handles.values());
    for (const handle of handles.filter((h) => !mapped.has(h))) {
      await this.driver.switchTo().window(handle);
      const label = await this.driver.executeScript(
        "return document.readyState === 'complete' && location.origin === 'app://localhost'" +
          " ? new URLSearchParams(location.search).get('win') : null",
      );
      if (label) this.handles.set(label, handle);
    }
    this.current = null;
    return wanted.every((l) => this.handles.has(l));
  }

  /** Makes the window with this label the one scripts run in (waiting for its page when it loads on demand). */
  async switchTo(label) {
    if (!this.handles.has(label)) {
      if (!windowLabels.includes(label)) throw new Error(`no window ${label}`);
      await waitFor(() => this.mapLoadedWindows([label]), { message: `the page of window ${label}` });
    }
    const handle = this.handles.get(label);
    if (this.current !== label) {
      await this.driver.switchTo().window(handle);
      this.current = label;
    }
  }

  /** Runs a synchronous script (a function body; `arguments` holds args) in a window. */
  async run(label, script, ...args) {
    await this.switchTo(label);
    return this.driver.executeScript(script, ...args);
  }

  /** Runs an asynchronous script: its body may `await`; what it returns is the answer. */
  async runAsync(label, body, ...args) {
    await this.switchTo(label);
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
         .then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`,
      ...args,
    ).then((answer) => {
      if (answer && 'error' in answer) throw new Error(`in window ${label}: ${answer.error}`);
      return answer?.value;
    });
  }

  /** Waits until a script returns a truthy value in a window; returns that value. */
  waitInPage(label, script, { timeoutMs = 10000, message } = {}) {
    return waitFor(() => this.run(label, script), { timeoutMs, message: message ?? `${label}: ${script}` });
  }

  /** Calls a native command from a window's page, as the page does. */
  invoke(label, command, args = {}) {
    return this.runAsync(label, 'return await window.__CHRONODECK_IPC__.invoke(...args);', command, args);
  }

  /**
   * Saves a screenshot of a shown window as tests/artifacts/<name>.png and
   * returns its path (a hidden window's screenshot never comes back).
   */
  async screenshot(label, name = label) {
    const visible = await this.run(label, "return document.visibilityState === 'visible'");
    if (!visible) throw new Error(`window ${label} is not shown; no screenshot`);
    // The driver takes the picture at the page's next paint, and an idle page
    // never paints again: a nearly clear pixel in a corner changes a few times
    // meanwhile, then goes.
    await this.driver.executeScript(`
      const dot = document.createElement('div');
      dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
      document.documentElement.appendChild(dot);
      let n = 0;
      const timer = setInterval(() => {
        dot.style.background = n % 2 ? 'rgba(0,0,0,0.01)' : 'rgba(255,255,255,0.01)';
        if (++n > 40) { clearInterval(timer); dot.remove(); }
      }, 50);`);
    const png = await withTimeout(this.driver.takeScreenshot(), 10000, `screenshot of ${label}`);
    mkdirSync(artifactsDir, { recursive: true });
    const path = join(artifactsDir, `${name}.png`);
    writeFileSync(path, Buffer.from(png, 'base64'));
    return path;
  }

  /** The program's process id (the driver's child). */
  pid() {
    // The kernel keeps 15 characters of a process name.
    const name = basename(this.launch.program).slice(0, 15);
    const out = execFileSync('pgrep', ['-P', String(this.driverProcess.pid), '-x', name], { encoding: 'utf8' });
    return Number(out.trim().split('\n')[0]);
  }

  /** The program's X windows with name, geometry and state atoms (see windowsOf in tests/integration/program.mjs). */
  xWindows() {
    return windowsOf(this.pid());
  }

  /** The program's log file as text. */
  log() {
    try {
      return readFileSync(join(this.home.logDir, 'Chronodeck.log'), 'utf8');
    } catch {
      return '';
    }
  }

  /** Ends the session, the program, the driver and the stand-in, and removes the private folders. */
  async stop() {
    await this.endSession();
    if (this.standin) await this.standin.close();
    await this.home.cleanup();
  }
}

/** Stores a refresh token in the keyring as the program does (null removes it), so it starts signed in (or out). */
function storeRefreshToken(token, env) {
  const tool = join(dirname(binary), 'seed_secret');
  if (token === null) execFileSync(tool, ['--remove', 'brix_refresh_token'], { env });
  else execFileSync(tool, ['brix_refresh_token'], { input: token, env });
}

function portOpen(port) {
  return new Promise((resolve) => {
    const socket = new Socket();
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
    socket.connect(port, '127.0.0.1');
  });
}
