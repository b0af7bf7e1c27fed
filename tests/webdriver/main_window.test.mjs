// The main window as the user works in it, signed in against the brix
// stand-in's demo timer (T4821 and T4790 active, T4702 paused): header counts,
// banners, the share slider, the row menu, the history, the idle card and the
// day editor. One program start serves every flow of this file.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { startProgram, waitFor } from './harness.mjs';
import { projectVersion } from '../../tools/project_version.mjs';

let app;
before(async () => {
  app = await startProgram();
  await app.invoke('panel', 'show_main');
  await app.waitInPage('main', "return document.querySelectorAll('[data-row]').length === 3", {
    timeoutMs: 20000,
    message: 'the demo timer in the main window',
  });
});
after(() => app?.stop());

const el = async (selector) => {
  await app.switchTo('main');
  return app.driver.findElement(By.css(selector));
};
const click = async (selector) => (await el(selector)).click();
const text = (selector) => app.run('main', 'return document.querySelector(arguments[0])?.textContent ?? null', selector);
const count = (selector) => app.run('main', 'return document.querySelectorAll(arguments[0]).length', selector);

/** Timer commands the stand-in received since `since` (a request-log sequence number). */
const commandsSince = (since) =>
  app.standin
    .requests({ path: '/api/ext/v1/me/timer/commands', method: 'POST', since })
    .map((r) => ({ ...JSON.parse(r.body), at: Date.parse(r.time) }))
    .map(({ timeZone: _tz, ...command }) => command);

const lastSeq = () => app.standin.requests().at(-1)?.seq ?? 0;

function localDate(daysBack) {
  const d = new Date();
  d.setDate(d.getDate() - daysBack);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

/** The stand-in's timer as it is, with idle days to resolve. */
function giveIdle(days) {
  const now = app.standin.timer();
  app.standin.setTimer({
    paused: now.paused,
    items: now.items.map((i) => ({ id: i.id, status: i.status, seconds: i.seconds, loggedSeconds: i.loggedSeconds, days: i.days, nodeId: i.node.id })),
    idle: days,
  });
}

test('the header counts the active and the paused rows', async () => {
  assert.equal(await text('[data-counts]'), '2 aktivní · 1 pozastavené');
  assert.equal(await text('[data-user]'), 'Jana Nováková');
});

test('a share drag shows the new share at once and sends one set_share 400 ms after the last move', async () => {
  const slider = await el('[data-row="101"] [data-share]');
  const before = await text('[data-row="101"] [data-share-percent]');
  const since = lastSeq();
  const actions = app.driver.actions({ async: true });
  await actions.move({ origin: slider, x: -40 }).press().move({ origin: slider, x: -20 }).move({ origin: slider, x: 10 }).perform();
  const moved = Date.now();
  const during = await app.waitInPage(
    'main',
    `const t = document.querySelector('[data-row="101"] [data-share-percent]').textContent; return t !== ${JSON.stringify(before)} && t;`,
    { message: 'the share moving with the drag' },
  );
  assert.match(during, /^\d+%$/);
  await app.driver.actions({ async: true }).release().perform();
  const sent = await waitFor(() => {
    const seen = commandsSince(since);
    return seen.length ? seen : null;
  }, { message: 'the share command' });
  // Nothing more follows the one command. Nothing marks the end of the quiet
  // period: twice its 400 ms pass without another command.
  const twiceTheQuietPeriod = 800;
  await new Promise((r) => setTimeout(r, twiceTheQuietPeriod));
  const all = commandsSince(since);
  assert.equal(all.length, 1, JSON.stringify(all));
  assert.equal(all[0].command, 'set_share');
  assert.equal(all[0].itemId, 101);
  // 400 ms after the last move (which came a little before `moved`).
  assert.ok(sent[0].at - moved >= 300, `sent ${sent[0].at - moved} ms after the drag`);
  const percent = Number((await text('[data-row="101"] [data-share-percent]')).replace('%', ''));
  assert.ok(Math.abs(all[0].share * 100 - percent) <= 1, `${all[0].share} against ${percent}%`);
});

test('the row menu asks before unsent time is lost and stays inside the window near its edge', async () => {
  const row = await el('[data-row="103"]');
  const place = await app.run('main', `
    const r = document.querySelector('[data-row="103"]').getBoundingClientRect();
    return { right: r.right, inner: innerWidth };`);
  // A right click 4 px from the row's right end, near the window's right edge.
  const rect = await row.getRect();
  await app.driver.actions({ async: true }).move({ origin: row, x: Math.floor(rect.width / 2) - 4 }).contextClick().perform();
  const menu = await app.waitInPage('main', `
    const m = document.querySelector('[data-row-menu]');
    return m && { left: m.getBoundingClientRect().left, right: m.getBoundingClientRect().right };`, { message: 'the row menu' });
  assert.ok(menu.left <= place.inner - 236 - 8, JSON.stringify({ menu, place }));
  await click('[data-discard]');
  const held = await text('[data-row="103"] [data-held]');
  assert.equal(await text('[data-confirming] > div'), `Neodeslaný čas ${held} se ztratí. Opravdu zahodit?`);
  await click('[data-confirming] [data-cancel]');
  assert.equal(await count('[data-row-menu]'), 0);
  assert.equal(await count('[data-row]'), 3);
});

test('the history shows 7 days, then all of them after one press', async () => {
  const items = Array.from({ length: 20 }, (_, i) => ({
    date: localDate(i + 1),
    seconds: 900,
    node: { id: 4821, key: 'T4821', name: 'Export faktur do CSV', url: 'https://brix.example.test/t/T4821' },
    requirement: { projectName: 'E-shop Lipka', name: 'Účetní exporty' },
  }));
  app.standin.setWorklogs(items);
  // The new history replaces the demo's after the work-log change event.
  await app.waitInPage(
    'main',
    `const days = [...document.querySelectorAll('[data-history-day]')];
     return days.length === 7 && days.every((d) => d.querySelectorAll('[data-history-entry="T4821"] [data-logged]').length === 1
       && d.querySelectorAll('[data-history-entry]').length === 1 && d.querySelector('[data-logged]').textContent === '15:00');`,
    { timeoutMs: 15000, message: 'seven days of the new history' },
  );
  assert.equal(await text('[data-history-more]'), 'Zobrazit více · další měsíc');
  await click('[data-history-more]');
  assert.equal(await count('[data-history-day]'), 20);
  assert.equal(await count('[data-history-more]'), 0);
});

test('the idle card at 100 % resolves the whole idle time, at 50 % half of it', async () => {
  giveIdle([{ date: localDate(1), seconds: 1800 }, { date: localDate(0), seconds: 1800 }]);
  await app.waitInPage('main', "return document.querySelector('[data-card=\"idle\"] [data-card-total]')?.textContent === '1:00:00'", {
    message: 'the idle card with an hour',
  });
  assert.equal(await text('[data-card="idle"] [data-badge]'), '2');
  await app.run('main', "document.querySelector('[data-body]').scrollTop = 0");
  await app.screenshot('main', 'main-window');
  let since = lastSeq();
  await click('[data-card="idle"] [data-apply]');
  const [whole] = await waitFor(() => commandsSince(since).length && commandsSince(since), { message: 'resolve_idle' });
  assert.deepEqual({ ...whole, at: undefined }, { command: 'resolve_idle', subtract: true, at: undefined });
  await app.waitInPage('main', "return !document.querySelector('[data-card=\"idle\"]')", { message: 'the idle card gone' });

  giveIdle([{ date: localDate(1), seconds: 1800 }, { date: localDate(0), seconds: 1800 }]);
  const slider = await app.waitInPage('main', "return !!document.querySelector('[data-card=\"idle\"] [data-card-slider]')", {
    message: 'the idle card again',
  }).then(() => el('[data-card="idle"] [data-card-slider]'));
  await slider.sendKeys(Key.ARROW_LEFT.repeat(50));
  assert.equal(await text('[data-card="idle"] [data-amount]'), '−30:00');
  since = lastSeq();
  await click('[data-card="idle"] [data-apply]');
  const [half] = await waitFor(() => commandsSince(since).length && commandsSince(since), { message: 'resolve_idle with seconds' });
  assert.deepEqual({ ...half, at: undefined }, { command: 'resolve_idle', subtract: true, seconds: 1800, at: undefined });
  await app.waitInPage('main', "return !document.querySelector('[data-card=\"idle\"]')", { message: 'the idle card gone' });
});

test('the day editor lowers and deletes days; a card whose days are all deleted stays until resolved', async () => {
  giveIdle([
    { date: localDate(2), seconds: 600 },
    { date: localDate(1), seconds: 1200 },
    { date: localDate(0), seconds: 1800 },
  ]);
  await app.waitInPage('main', "return document.querySelector('[data-card=\"idle\"] [data-badge]')?.textContent === '3'", {
    message: 'the idle card with three days',
  });
  await click('[data-card="idle"] [data-card-days]');
  assert.equal(await text('[data-day-editor] div div'), 'Nečinnost po dnech');
  const days = await app.run('main', "return [...document.querySelectorAll('[data-editor-day]')].map((d) => d.dataset.editorDay)");
  assert.deepEqual(days, [localDate(0), localDate(1), localDate(2)]);
  // Lower today's day by 100 s and delete the oldest.
  const today = await el(`[data-editor-day="${localDate(0)}"] [data-day-slider]`);
  await today.sendKeys(Key.ARROW_LEFT.repeat(100));
  assert.equal(await text(`[data-editor-day="${localDate(0)}"] [data-day-value]`), '28:20');
  await click(`[data-editor-day="${localDate(2)}"] [data-delete-day]`);
  assert.equal(await text('[data-editor-total]'), '48:20');
  await click('[data-confirm-days]');
  await app.waitInPage('main', "return document.querySelector('[data-card=\"idle\"] [data-card-total]')?.textContent === '48:20'", {
    message: 'the card following the edited days',
  });
  let since = lastSeq();
  await click('[data-card="idle"] [data-apply]');
  const [edited] = await waitFor(() => commandsSince(since).length && commandsSince(since), { message: 'resolve_idle' });
  assert.deepEqual({ ...edited, at: undefined }, { command: 'resolve_idle', subtract: true, seconds: 2900, at: undefined });
  await app.waitInPage('main', "return !document.querySelector('[data-card=\"idle\"]')", { message: 'the idle card gone' });

  // Every day deleted: the card stays at 0:00 while the server holds the time.
  giveIdle([{ date: localDate(1), seconds: 1200 }]);
  await app.waitInPage('main', "return !!document.querySelector('[data-card=\"idle\"]')", { message: 'the idle card again' });
  await click('[data-card="idle"] [data-card-days]');
  await click('[data-delete-day]');
  assert.equal(await text('[data-no-days]'), 'Žádné dny — vše smazáno.');
  // The states the window gets from now on.
  await app.run('main', `const ipc = window.__CHRONODECK_IPC__; const prev = ipc.onEvent; window.__states = 0;
    ipc.onEvent = (e, p) => { if (e === 'vx:state') window.__states++; if (prev) prev(e, p); };`);
  await click('[data-confirm-days]');
  // Two fresh states from the owner, which still has the server's time, have reached the card.
  await app.waitInPage('main', 'return window.__states >= 2', { message: 'two states after the edit' });
  assert.equal(await text('[data-card="idle"] [data-card-total]'), '0:00');
  since = lastSeq();
  await click('[data-card="idle"] [data-apply]');
  const [nothing] = await waitFor(() => commandsSince(since).length && commandsSince(since), { message: 'resolve_idle of nothing' });
  assert.deepEqual({ ...nothing, at: undefined }, { command: 'resolve_idle', subtract: true, seconds: 0, at: undefined });
  await app.waitInPage('main', "return !document.querySelector('[data-card=\"idle\"]')", { message: 'the idle card resolved' });
});

test('a failed action shows its text in the error banner until it is closed', async () => {
  app.standin.fail({ path: '/api/ext/v1/me/timer/commands', type: 'urn:brix:problem:not-found' });
  await click('[data-row="101"] [data-pause-row]');
  await app.waitInPage('main', "return document.querySelector('[data-banner=\"error\"]')", { message: 'the error banner' });
  assert.equal(await text('[data-banner="error"] [data-error-text]'), 'Položka už ve stopkách není.');
  assert.equal(await text('[data-close-error]'), 'Zavřít');
  await click('[data-close-error]');
  await app.waitInPage('main', "return !document.querySelector('[data-banner=\"error\"]')", { message: 'the error banner closed' });
});

test('offline: the banner says so and "Zkusit hned" reconnects', async () => {
  app.standin.fail({ path: '/api/ext/v1/events', status: 503, forever: true });
  app.standin.closeStreams();
  await app.waitInPage('main', "return document.querySelector('[data-banner=\"offline\"]')", {
    timeoutMs: 15000,
    message: 'the offline banner',
  });
  const texts = await app.run('main', "return [...document.querySelectorAll('[data-banner=\"offline\"] > div > div')].map((d) => d.textContent)");
  assert.deepEqual(texts, ['brix je nedostupný', 'Stopky běží v brixu dál; zobrazený čas se srovná po připojení. Zkouším to znovu.']);
  app.standin.clearFailures();
  await click('[data-retry]');
  await app.waitInPage('main', "return !document.querySelector('[data-banner]')", { timeoutMs: 10000, message: 'online again' });
});

test('a timer too large for the stream: the offline banner, and the timer still comes through the API', async () => {
  const before = app.standin.timer();
  const since = lastSeq();
  // Twelve requests with long titles: the snapshot is one line of about 1.2 MB on the stream.
  app.standin.setTimer({
    paused: false,
    items: Array.from({ length: 12 }, (_, i) => ({
      id: 950 + i, status: 'paused', seconds: 60 * (i + 1), loggedSeconds: 0,
      node: { id: 7000 + i, key: `T${7000 + i}`, name: null, url: `http://127.0.0.1/t/${7000 + i}` },
      requirement: { projectName: null, name: `Velký ${i} ${'x'.repeat(99_000)}` },
    })),
  });
  await app.waitInPage('main', "return document.querySelector('[data-banner=\"offline\"]') && document.querySelectorAll('[data-row]').length === 12", {
    timeoutMs: 15000,
    message: 'the offline banner over the twelve requests fetched through the API',
  });
  assert.ok(app.standin.requests({ path: '/api/ext/v1/me/timer', method: 'GET', since }).length >= 1);
  assert.match(app.log(), /event stream line longer than 1048576 bytes/);

  app.standin.setTimer({
    paused: before.paused,
    items: before.items.map((i) => ({ id: i.id, status: i.status, seconds: i.seconds, loggedSeconds: i.loggedSeconds, days: i.days, nodeId: i.node.id })),
  });
  // The next stream of the back-off carries the snapshot again, and with it the connection is live.
  await app.waitInPage('main', "return !document.querySelector('[data-banner]') && document.querySelectorAll('[data-row]').length === 3", {
    timeoutMs: 30000,
    message: 'online again with the demo timer',
  });
});

test('the send dialog opens over the main window, a calendar above it, and the dimmed backdrop closes each', async () => {
  await click('[data-send]');
  const cover = await app.waitInPage('main', `
    const b = document.querySelector('[data-dialog-backdrop]');
    if (!b) return null;
    const r = b.getBoundingClientRect();
    return { covers: r.left === 0 && r.top === 0 && r.width === innerWidth && r.height === innerHeight, dim: getComputedStyle(b).backgroundColor };`, {
    message: 'the send dialog over the main window',
  });
  assert.deepEqual(cover, { covers: true, dim: 'rgba(0, 0, 0, 0.55)' });
  await click('[data-dialog-backdrop] [data-row="101"] [data-part="days"]');
  await app.waitInPage('main', "return document.querySelectorAll('[data-dialog-backdrop]').length === 2", { message: 'the calendar above the dialog' });
  await app.screenshot('main', 'main-window-send-calendar');
  // A click near a corner lands on the backdrop, outside the card.
  const backdrops = await app.driver.findElements(By.css('[data-dialog-backdrop]'));
  const corner = async (backdrop) => {
    const r = await backdrop.getRect();
    await app.driver.actions({ async: true }).move({ origin: backdrop, x: -Math.floor(r.width / 2) + 5, y: -Math.floor(r.height / 2) + 5 }).click().perform();
  };
  await corner(backdrops[1]);
  assert.equal(await count('[data-dialog-backdrop]'), 1);
  await corner(backdrops[0]);
  assert.equal(await count('[data-dialog-backdrop]'), 0);
});

test('dragging the header by its passive texts moves the frameless window; its buttons do not drag', async () => {
  const mainWindow = () => app.xWindows().find((w) => w.viewable && w.name.startsWith(`Chronodeck ${projectVersion}`));
  const before = mainWindow();
  // The header's counts text, in window coordinates.
  const at = await app.run('main', `
    const r = document.querySelector('[data-counts]').getBoundingClientRect();
    return { x: Math.round(r.left + 10), y: Math.round(r.top + r.height / 2) };`);
  const xdotool = (...args) => execFileSync('xdotool', args.map(String));
  // The window commands the page sends from here on, each marked once answered.
  await app.run('main', `
    const ipc = window.__CHRONODECK_IPC__;
    const invoke = ipc.invoke;
    window.__windowCalls = [];
    ipc.invoke = (cmd, args) => {
      const answer = invoke.call(ipc, cmd, args);
      if (cmd.startsWith('plugin:window|')) {
        const call = { cmd, answered: false };
        window.__windowCalls.push(call);
        answer.then(() => (call.answered = true), () => (call.answered = true));
      }
      return answer;
    };`);
  const windowCalls = () => app.run('main', 'return window.__windowCalls.map((c) => [c.cmd, c.answered])');
  xdotool('mousemove', before.x + at.x, before.y + at.y);
  xdotool('mousedown', 1);
  // The page asks the native side to start the move; the pointer moves once it has.
  await waitFor(async () => (await windowCalls()).some(([cmd, answered]) => cmd === 'plugin:window|start_dragging' && answered), {
    message: 'the move started',
  });
  // Nothing tells when the window manager has taken the pointer for the move it was asked for.
  const windowManagerTakesThePointer = 300;
  await new Promise((r) => setTimeout(r, windowManagerTakesThePointer));
  for (const step of [20, 60, 120]) xdotool('mousemove', before.x + at.x + step, before.y + at.y + step / 2);
  xdotool('mouseup', 1);
  const moved = await waitFor(() => {
    const w = mainWindow();
    return w.x === before.x + 120 && w.y === before.y + 60 && w;
  }, { message: `the window dragged by 120, 60 from ${JSON.stringify(before)} (now ${JSON.stringify(mainWindow())})` });
  assert.deepEqual([moved.width, moved.height], [before.width, before.height]);

  // A press on the hide button that slides off it neither drags nor hides.
  const button = await app.run('main', `
    const r = document.querySelector('[data-hide]').getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`);
  await app.run('main', `window.__windowCalls.length = 0;
    window.__released = false;
    document.addEventListener('mouseup', () => setTimeout(() => (window.__released = true)), { once: true });`);
  xdotool('mousemove', moved.x + button.x, moved.y + button.y);
  xdotool('mousedown', 1);
  for (const step of [20, 60]) xdotool('mousemove', moved.x + button.x - step, moved.y + button.y + step);
  xdotool('mouseup', 1);
  // Once the page has handled the release (and any click after it), it has asked for whatever it would do.
  await app.waitInPage('main', 'return window.__released', { message: 'the release reached the page' });
  assert.deepEqual(await windowCalls(), [], 'no move and no hide asked for');
  const after = mainWindow();
  assert.deepEqual([after?.x, after?.y], [moved.x, moved.y]);
});

test("the tray's reset of positions brings the hidden main window back at its default size, centred", async () => {
  const mainWindow = () => app.xWindows().find((w) => w.name.startsWith(`Chronodeck ${projectVersion}`));
  // Clicked from the page: a driver click waits for a paint a hidden window never makes.
  await app.run('main', "document.querySelector('[data-hide]').click()");
  await waitFor(() => !mainWindow().viewable, { message: 'the main window hidden' });
  await app.invoke('panel', 'plugin:event|emit', { event: 'vx:reset-positions', payload: null });
  // 900 × 640 centred on the 1920 × 1080 display.
  await waitFor(() => {
    const w = mainWindow();
    return w.viewable && w.x === 510 && w.y === 220 && w.width === 900 && w.height === 640;
  }, { message: `the main window reset (now ${JSON.stringify(mainWindow())})` });
});

/** True when a file under `folder` holds `text` (the web engine keeps storage values as UTF-16). */
function onDisk(folder, text) {
  const wanted = [Buffer.from(text, 'utf16le'), Buffer.from(text, 'utf8')];
  return readdirSync(folder, { recursive: true }).some((name) => {
    try {
      const bytes = readFileSync(join(folder, name));
      return wanted.some((w) => bytes.includes(w));
    } catch {
      return false; // a folder, or a file gone meanwhile
    }
  });
}

// Last two: they restart and end the program.
test("the main window's size and position survive a restart", async () => {
  const mainWindow = () => app.xWindows().find((w) => w.viewable && w.name.startsWith(`Chronodeck ${projectVersion}`));
  const { id } = mainWindow();
  execFileSync('xdotool', ['windowsize', id, '760', '520']);
  execFileSync('xdotool', ['windowmove', id, '130', '70']);
  const placed = await waitFor(() => {
    const w = mainWindow();
    return w.x === 130 && w.y === 70 && w.width === 760 && w.height === 520 && w;
  }, { message: 'the main window moved and resized' });
  const stored = JSON.stringify({ x: 130, y: 70, w: 760, h: 520 });
  await app.waitInPage('main', `return localStorage.getItem('vx:winstate:main') === ${JSON.stringify(stored)}`, {
    message: 'the geometry stored',
  });
  // The web engine writes local storage to disk a moment later.
  await waitFor(() => onDisk(join(app.home.env.XDG_DATA_HOME, 'cz.quorvex.chronodeck', 'webview'), stored), {
    message: 'the geometry written to the page storage on disk',
  });
  await app.restart();
  await app.invoke('panel', 'show_main');
  await waitFor(() => {
    const w = mainWindow();
    return w && w.x === placed.x && w.y === placed.y && w.width === placed.width && w.height === placed.height;
  }, { message: `the main window back at ${JSON.stringify(placed)} (now ${JSON.stringify(mainWindow())})` });
});

test("the menu's quit sends a share edit still held back, then ends the program", async () => {
  await app.waitInPage('main', "return document.querySelectorAll('[data-row]').length === 3", { timeoutMs: 20000, message: 'the rows after the restart' });
  const pid = app.pid();
  const since = lastSeq();
  // The share moves and the quit is chosen within the same moment, well inside the 400 ms quiet period.
  await app.run('main', `
    const slider = document.querySelector('[data-row="102"] [data-share]');
    slider.value = '40';
    slider.dispatchEvent(new Event('input', { bubbles: true }));
    document.querySelector('[data-menu-button]').click();
    setTimeout(() => document.querySelector('[data-menu-item="quit"]').click(), 0);`);
  await waitFor(() => {
    try {
      process.kill(pid, 0);
      return false;
    } catch {
      return true;
    }
  }, { message: 'the program ended' });
  const sent = commandsSince(since);
  assert.deepEqual(sent.map((c) => [c.command, c.itemId, c.share]), [['set_share', 102, 0.4]]);
});
