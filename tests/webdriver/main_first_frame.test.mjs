// The main window's first opening loads its page; the first frame the window
// paints already holds the signed-in user, also when the page starts slowly:
// the pages share one web process, which a flood of live events keeps busy.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram } from './harness.mjs';

// Runs before the main page's own scripts: keeps the web process busy for a
// while just after the page has loaded, and records what the first animation
// frame after the window became visible shows.
const slowStartWatch = `(() => {
  if (new URLSearchParams(location.search).get('win') !== 'main') return;
  window.addEventListener('load', () => setTimeout(() => {
    const end = Date.now() + 800;
    while (Date.now() < end);
  }, 0));
  window.__firstFrame = null;
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || window.__firstFrame) return;
    requestAnimationFrame(() => {
      window.__firstFrame = { user: document.querySelector('[data-user]')?.textContent ?? null };
    });
  });
})();`;

let app;
before(async () => {
  app = await startProgram({ env: { CHRONODECK_AUTOMATION_PRELOAD: slowStartWatch } });
});
after(() => app?.stop());

test('the first frame of the main window holds the signed-in user after a slow start of its page', async () => {
  assert.equal(await app.mapLoadedWindows(['main']), false, 'no main page before its first opening');
  await app.invoke('panel', 'show_main');
  const first = await app.waitInPage('main', 'return window.__firstFrame', { timeoutMs: 15000, message: 'the first frame of main' });
  assert.equal(first.user, 'Jana Nováková');
});
