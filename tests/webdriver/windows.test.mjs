// The program as users get it, one start shared by every flow of this file:
// each window's page in the real WebKit, served from app://localhost with its
// style sheet, talking to the native side and the brix stand-in.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { pagesOnDemand, startProgram, waitFor, windowLabels } from './harness.mjs';
import { x } from '../integration/program.mjs';
import { projectVersion } from '../../tools/project_version.mjs';

let app;
before(async () => {
  app = await startProgram();
});
after(() => app?.stop());

// What the engine made of the style sheet in a window.
const styleProbe = `
  const rules = [...document.styleSheets].reduce((n, s) => n + s.cssRules.length, 0);
  const body = getComputedStyle(document.body);
  return {
    origin: location.origin,
    rules,
    fontSize: body.fontSize,
    fontFamily: body.fontFamily,
    accent: getComputedStyle(document.documentElement).getPropertyValue('--accent').trim(),
    theme: document.documentElement.dataset.theme ?? null,
  };`;

const themes = [
  { theme: 'dark', accent: '#ffd23c' },
  { theme: 'light', accent: '#e6a700' },
];

test('every window is served from app://localhost and its style sheet applies, in the dark and the light theme', async () => {
  // Some windows load their page at their first show.
  for (const label of pagesOnDemand) {
    await app.invoke('panel', 'plugin:window|show', { label });
    await app.invoke('panel', 'plugin:window|hide', { label });
  }
  for (const { theme, accent } of themes) {
    // Saving a setting in one window reaches every window as an event.
    await app.invoke('panel', 'plugin:event|emit', { event: 'vx:settings', payload: { theme } });
    for (const label of windowLabels) {
      const style = await waitFor(
        async () => {
          const s = await app.run(label, styleProbe);
          return s.theme === theme ? s : null;
        },
        { message: `${label} in the ${theme} theme` },
      );
      assert.deepEqual(
        { ...style, rules: style.rules > 0, fontFamily: /Inter/.test(style.fontFamily) },
        { origin: 'app://localhost', rules: true, fontSize: '13px', fontFamily: true, accent, theme },
        `${label} in the ${theme} theme`,
      );
    }
  }
  // The later flows see the default theme again.
  await app.invoke('panel', 'plugin:event|emit', { event: 'vx:settings', payload: { theme: 'dark' } });
});

// Every file of the page, found from the page itself, with the type it must carry.
const expectedTypes = [
  [/\.html$/, 'text/html'],
  [/\.js$/, 'text/javascript'],
  [/\.css$/, 'text/css'],
  [/\.svg$/, 'image/svg+xml'],
];

test('every file of the page arrives with its content type', async () => {
  const answers = await app.runAsync(
    'strip',
    `const html = await (await fetch('/index.html')).text();
     const doc = new DOMParser().parseFromString(html, 'text/html');
     const paths = ['/index.html', ...[...doc.querySelectorAll('script[src], link[href]')]
       .map((e) => new URL(e.getAttribute('src') ?? e.getAttribute('href'), location.href).pathname)];
     return Promise.all(paths.map(async (path) => {
       const r = await fetch(path);
       return { path, status: r.status, type: r.headers.get('content-type'), nosniff: r.headers.get('x-content-type-options') };
     }));`,
  );
  for (const [pattern] of expectedTypes) {
    assert.ok(answers.some((a) => pattern.test(a.path)), `no ${pattern} file found: ${JSON.stringify(answers)}`);
  }
  for (const answer of answers) {
    const [, type] = expectedTypes.find(([pattern]) => pattern.test(answer.path)) ?? [];
    assert.deepEqual(answer, { path: answer.path, status: 200, type, nosniff: 'nosniff' });
  }
});

test('a command from a page is answered by the native side', async () => {
  for (const label of ['strip', 'panel']) {
    assert.equal(await app.invoke(label, 'plugin:app|version'), projectVersion);
  }
  await assert.rejects(app.invoke('strip', 'plugin:no-such|command'), /not allowed by the permission set/);
});

// Every window keeps the last timer state it receives.
const captureState = `
  const ipc = window.__CHRONODECK_IPC__;
  const prev = ipc.onEvent;
  ipc.onEvent = (e, p, raw) => { if (e === 'vx:state') window.__lastState = p; if (prev) prev(e, p, raw); };
  return true;`;

test("a mirror's action reaches the stand-in and every window following the timer", async () => {
  const following = ['panel', 'main'];
  for (const label of following) {
    // The main window's page loads at its first show.
    await app.invoke('panel', 'plugin:window|show', { label });
    await app.run(label, captureState);
  }
  const online = await app.waitInPage(
    'main',
    "const s = window.__lastState; return s && s.connection === 'online' && s.requests.length ? s : null",
    { timeoutMs: 20000, message: 'the main window online with the running timer' },
  );
  app.standin.clearRequests();
  await app.invoke('panel', 'plugin:event|emit', { event: 'vx:action', payload: { name: 'togglePause', args: {} } });
  const [command] = await waitFor(() => {
    const seen = app.standin.requests({ path: '/api/ext/v1/me/timer/commands' });
    return seen.length ? seen : null;
  }, { message: 'the timer command at the stand-in' });
  assert.equal(JSON.parse(command.body).command, online.paused ? 'resume_all' : 'pause_all');
  for (const label of following) {
    await app.waitInPage(label, `return window.__lastState?.paused === ${!online.paused}`, {
      message: `${label} follows the paused state`,
    });
  }
  for (const label of following.filter((l) => l !== 'main')) await app.invoke('panel', 'plugin:window|hide', { label });
  await app.invoke('panel', 'plugin:window|hide', { label: 'main' });
});

test('without a compositor the main window has no shadow and stays a plain frameless window', async () => {
  await app.invoke('panel', 'plugin:window|show', { label: 'main' });
  await app.waitInPage('main', "return document.visibilityState === 'visible'");
  const main = app.xWindows().find((w) => w.role === 'main');
  assert.match(x('xprop', '-id', main.id, '_GTK_FRAME_EXTENTS'), /not found|no such atom/);
  assert.deepEqual([main.width, main.height], [900, 640]);
  await app.invoke('panel', 'plugin:window|hide', { label: 'main' });
});

test('a screenshot of the strip is kept as a test artifact', async () => {
  const path = await app.screenshot('strip');
  const png = readFileSync(path);
  // The picture is the strip's page, not the screen: its size is the window's.
  assert.equal(png.subarray(1, 4).toString(), 'PNG');
  const size = [png.readUInt32BE(16), png.readUInt32BE(20)];
  assert.deepEqual(size, await app.run('strip', 'return [innerWidth, innerHeight]'));
});

/** A window's _NET_WM_ICON as {width, height, pixel(x, y) -> [a, r, g, b]} (the first image). */
function iconOf(windowId) {
  const text = x('xprop', '-id', windowId, '-notype', '32c', '_NET_WM_ICON');
  const numbers = (text.split('=')[1] ?? '').split(',').map((n) => Number(n.trim())).filter((n) => !Number.isNaN(n));
  const [width, height] = numbers;
  const pixel = (px, py) => {
    const v = numbers[2 + py * width + px] >>> 0;
    return [v >>> 24, (v >>> 16) & 255, (v >>> 8) & 255, v & 255];
  };
  return { width, height, pixel, count: numbers.length - 2 };
}

test('every window carries the 32x32 stopwatch icon', async () => {
  const windows = app.xWindows().filter((w) => w.role);
  assert.deepEqual(windows.map((w) => w.role).sort(), [...windowLabels].sort());
  const yellow = ([a, r, g, b]) => a === 255 && r > 200 && g > 160 && b < 120;
  const dark = ([a, r, g, b]) => a === 255 && r < 60 && g < 60 && b < 60;
  for (const w of windows) {
    const icon = iconOf(w.id);
    assert.deepEqual([icon.width, icon.height, icon.count], [32, 32, 32 * 32], w.role);
    let outline = 0;
    for (let py = 0; py < 32; py++) for (let px = 0; px < 32; px++) if (yellow(icon.pixel(px, py))) outline++;
    assert.deepEqual(
      {
        // Rounded, transparent corners around a dark square with a yellow outline drawn on it.
        corners: [icon.pixel(0, 0), icon.pixel(31, 0), icon.pixel(0, 31), icon.pixel(31, 31)].map(([a]) => a),
        darkEdge: dark(icon.pixel(16, 1)) && dark(icon.pixel(1, 16)),
        outline: outline > 40,
      },
      { corners: [0, 0, 0, 0], darkEdge: true, outline: true },
      w.role,
    );
  }
});
