// The main window's page loads at its first need. The tray's reset of positions
// is one: it reaches a page that does not exist yet, which must come up at the
// default place, not at the place it stored last time.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram, waitFor } from './harness.mjs';
import { projectVersion } from '../../tools/project_version.mjs';

let app;
before(async () => {
  app = await startProgram();
});
after(() => app?.stop());

test("the tray's reset of positions loads the main window's page and brings it up at its default place", async () => {
  const mainWindow = () => app.xWindows().find((w) => w.name.startsWith('Chronodeck'));
  assert.equal(await app.mapLoadedWindows(['main']), false, 'no main page before it is needed');
  // A place stored by an earlier run, which the page restores as it starts.
  await app.run('panel', "localStorage.setItem('vx:winstate:main', JSON.stringify({ x: 40, y: 30, w: 700, h: 500 }))");
  await app.invoke('panel', 'plugin:event|emit', { event: 'vx:reset-positions', payload: null });
  // 900 × 640 centred on the 1920 × 1080 display, with the title the page sets.
  await waitFor(() => {
    const w = mainWindow();
    return w?.viewable && w.x === 510 && w.y === 220 && w.width === 900 && w.height === 640;
  }, { timeoutMs: 15000, message: `the main window reset (now ${JSON.stringify(mainWindow())})` });
  assert.ok(mainWindow().name.startsWith(`Chronodeck ${projectVersion}`), mainWindow().name);
  // It stays there: nothing restored lands after the reset.
  await new Promise((resolve) => setTimeout(resolve, 500));
  const w = mainWindow();
  assert.deepEqual([w.x, w.y, w.width, w.height], [510, 220, 900, 640]);
});
