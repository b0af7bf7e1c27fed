// The first frame a window paints when it is shown, in the real program: it
// already shows the timer as it is at that moment, on the window's first
// opening and on a reopening after the timer changed while it was hidden
// (time moved on; paused with a row added). What the first frame shows is read
// at the first animation frame after the page saw its window become visible,
// and compared with what the strip beside it showed then.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { pagesOnDemand, startProgram, waitFor } from './harness.mjs';


/** One active row and one paused row; the timer runs. */
const running = () => ({
  paused: false,
  items: [
    { id: 901, status: 'active', seconds: 95, loggedSeconds: 0, nodeId: nodes[0] },
    { id: 902, status: 'paused', seconds: 4000, loggedSeconds: 0, nodeId: nodes[1] },
  ],
});
/** The same timer paused as a whole, with a third row added. */
const pausedWithRowAdded = () => ({
  paused: true,
  items: [
    { id: 901, status: 'active', seconds: 200, loggedSeconds: 0, nodeId: nodes[0] },
    { id: 902, status: 'paused', seconds: 4000, loggedSeconds: 0, nodeId: nodes[1] },
    { id: 903, status: 'paused', seconds: 30, loggedSeconds: 0, nodeId: nodes[2] ?? nodes[0] },
  ],
});

const seconds = (text) => text.split(':').reduce((sum, part) => sum * 60 + Number(part), 0);

// What a window shows of the timer: the status, the total and the rows, read
// in the page (each a function body's source, run there).
const probes = {
  panel: `({
    label: document.querySelector('[data-panel="status-label"]')?.textContent ?? null,
    total: document.querySelector('[data-panel="total"]')?.textContent ?? null,
    rows: [...document.querySelectorAll('[data-panel-row]')].map((r) => r.dataset.panelRow),
  })`,
  main: `({
    label: document.querySelector('[data-status-chip]')?.textContent ?? null,
    total: document.querySelector('[data-total]')?.textContent ?? null,
    rows: [...document.querySelectorAll('[data-row]')].map((r) => r.dataset.row).sort(),
  })`,
  send: `({
    label: null,
    total: document.querySelector('[data-part="totals"] b')?.textContent ?? null,
    rows: [...document.querySelectorAll('[data-row]')].map((r) => r.dataset.row).sort(),
  })`,
};

// Every page records what its first animation frame after its window became
// visible shows (window.__firstFrame); the strip records each time it shows
// and when (window.__stripShown). It runs before the page's own scripts, so it
// also watches a page that loads only when its window is first shown.
const firstFrameWatch = `(() => {
  const win = new URLSearchParams(location.search).get('win');
  if (win === 'strip') {
    window.__stripShown = [];
    const record = () => {
      const text = document.querySelector('[data-strip="shown"]')?.textContent;
      if (text && window.__stripShown.at(-1)?.text !== text) window.__stripShown.push({ at: Date.now(), text });
    };
    new MutationObserver(record).observe(document, { subtree: true, childList: true, characterData: true });
    return;
  }
  const probes = { ${Object.entries(probes).map(([label, probe]) => `${label}: () => ${probe}`).join(', ')} };
  const probe = probes[win];
  if (!probe) return;
  window.__firstFrame = null;
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || window.__firstFrame) return;
    requestAnimationFrame(() => { window.__firstFrame = { at: Date.now(), shown: probe() }; });
  });
})();`;

let app;
let nodes;
before(async () => {
  app = await startProgram({ env: { CHRONODECK_AUTOMATION_PRELOAD: firstFrameWatch } });
  nodes = app.standin.timer().items.map((i) => i.node.id);
  await waitFor(() => app.standin.streams().length > 0, { timeoutMs: 20000, message: 'the live connection' });
});
after(() => app?.stop());

// How each window is shown and hidden, as the program does it.
const windows = {
  panel: {
    show: () => app.invoke('hotspot', 'show_panel'),
    hide: () => app.invoke('panel', 'hide_panel'),
  },
  main: {
    show: () => app.invoke('panel', 'show_main'),
    hide: () => app.invoke('panel', 'plugin:window|hide', { label: 'main' }),
  },
  send: {
    show: () => app.invoke('panel', 'plugin:event|emit', { event: 'open-send' }),
    hide: () => app.invoke('send', 'hide_send'),
  },
};


async function firstFrameOfShow(label) {
  const pageLoaded = await app.mapLoadedWindows([label]);
  if (pagesOnDemand.includes(label) && !pageLoaded) {
    // Its first opening loads the page; nothing of it existed before.
  } else {
    assert.equal(await app.run(label, 'return document.visibilityState'), 'hidden', `${label} starts hidden`);
    await app.run(label, 'window.__firstFrame = null;');
  }
  await windows[label].show();
  return app.waitInPage(label, 'return window.__firstFrame', { message: `the first frame of ${label}` });
}

async function hide(label) {
  await windows[label].hide();
  await app.waitInPage(label, "return document.visibilityState === 'hidden'", { message: `${label} hidden` });
}

/** The strip (the owner window) shows this total: the timer has reached the program. */
async function ownerShows(check, message) {
  return app.waitInPage('strip', `const t = document.querySelector('[data-strip="shown"]')?.textContent; return t && (${check})(t) && t;`, {
    timeoutMs: 15000,
    message,
  });
}

/** The total the strip showed at local time `at`. */
async function stripShownAt(at) {
  const shown = await app.run('strip', 'return window.__stripShown');
  const then = shown.filter((s) => s.at <= at).at(-1);
  assert.ok(then, `the strip showed a time before ${at}`);
  return then.text;
}

/**
 * The window shows the time the user sees beside it, in the strip. Both show
 * whole seconds of the owner's state, which it recomputes once a second (the
 * strip runs up to a second and a half behind the server, so the server is no
 * measure); a frame painted as the strip turns to the next second may be that
 * one second apart.
 */
async function assertCurrentTime(frame, label, what) {
  const strip = await stripShownAt(frame.at);
  const apart = Math.abs(seconds(frame.shown.total) - seconds(strip));
  assert.ok(apart <= 1, `${label} ${what}: the window shows ${frame.shown.total}, the strip ${strip}`);
}

for (const label of Object.keys(windows)) {
  test(`${label}: the first frame is current on the first opening and after changes while hidden`, async () => {
    app.standin.setTimer(running());
    await ownerShows("(t) => t.startsWith('1:08:')", 'the strip with the running timer');

    if (pagesOnDemand.includes(label)) {
      assert.equal(await app.mapLoadedWindows([label]), false, `${label} loads its page only when first opened`);
    }
    const first = await firstFrameOfShow(label);
    assert.deepEqual(first.shown.rows, ['901', '902'], `${label} first opening: rows`);
    if (label !== 'send') assert.equal(first.shown.label, 'Loguje se', `${label} first opening: status`);
    await assertCurrentTime(first, label, 'first opening');
    // While shown, the window follows the owner: its time moves on each second.
    const moved = await app.waitInPage(
      label,
      `const s = ${probes[label]}; return s.total !== ${JSON.stringify(first.shown.total)} && { at: Date.now(), shown: s };`,
      { timeoutMs: 3000, message: `${label} shown: its time moves on` },
    );
    await assertCurrentTime(moved, label, 'shown a second later');
    await hide(label);

    // Time moves on while the window is hidden.
    const hiddenAt = seconds(await ownerShows('() => true', 'the strip'));
    await ownerShows(`(t) => (${seconds.toString()})(t) >= ${hiddenAt + 3}`, 'three seconds later');
    const later = await firstFrameOfShow(label);
    await assertCurrentTime(later, label, 'reopened after time moved on');
    await hide(label);

    // Paused, and a row added, while hidden.
    app.standin.setTimer(pausedWithRowAdded());
    await ownerShows("(t) => t === '1:10:30'", 'the strip with the paused timer');
    const reopened = await firstFrameOfShow(label);
    assert.deepEqual(reopened.shown.rows, ['901', '902', '903'], `${label} reopened: rows`);
    if (label !== 'send') assert.equal(reopened.shown.label, 'Pozastaveno', `${label} reopened: status`);
    assert.equal(reopened.shown.total, '1:10:30', `${label} reopened: total`);
    await hide(label);
  });
}
