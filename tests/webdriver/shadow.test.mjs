// The window table's shadow: only the main window has one. A desktop whose
// window manager composites shows it; Xvfb + openbox (the other flows) composites
// nothing, and there the main window stays a plain frameless window.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, windowLabels } from './harness.mjs';
import { startCompositedDisplay } from './composited_display.mjs';
import { x } from '../integration/program.mjs';

let screen;
let app;
const ownDisplay = process.env.DISPLAY;
before(async () => {
  screen = await startCompositedDisplay();
  // The program and the X tools of the harness use this display.
  process.env.DISPLAY = screen.display;
  app = await startProgram();
});
after(async () => {
  await app?.stop();
  process.env.DISPLAY = ownDisplay;
  await screen?.stop();
});

function frameExtents(windowId) {
  const text = x('xprop', '-id', windowId, '_GTK_FRAME_EXTENTS');
  const m = /= (\d+), (\d+), (\d+), (\d+)/.exec(text);
  return m ? m.slice(1).map(Number) : null;
}

test('on a compositing desktop only the main window has a shadow, drawn by the toolkit outside its content', async () => {
  await app.invoke('panel', 'plugin:window|show', { label: 'main' });
  await app.waitInPage('main', "return document.visibilityState === 'visible'");
  const windows = app.xWindows().filter((w) => w.role);
  assert.deepEqual(windows.map((w) => w.role).sort(), [...windowLabels].sort());
  const extents = Object.fromEntries(windows.map((w) => [w.role, frameExtents(w.id)]));
  const [left, right, top, bottom] = extents.main ?? [];
  assert.ok(left > 0 && right > 0 && top > 0 && bottom > 0, `main: ${extents.main}`);
  for (const label of windowLabels.filter((l) => l !== 'main')) assert.equal(extents[label], null, label);

  // The toolkit draws the shadow into these margins; the page keeps its full size inside them.
  assert.deepEqual(await app.run('main', 'return [innerWidth, innerHeight]'), [900, 640]);
  const main = windows.find((w) => w.role === 'main');
  assert.deepEqual([main.width - left - right, main.height - top - bottom], [900, 640]);
  // Centred as before: (1920 - 900) / 2 and (1080 - 640) / 2 (this desktop has no panels).
  assert.deepEqual([main.x + left, main.y + top], [510, 220]);
});
