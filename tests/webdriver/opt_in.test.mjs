// The program accepts a WebDriver session only when it is started for one,
// and ends with the session.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { startProgram, waitFor } from './harness.mjs';

test('without its automation argument the program refuses the driver: no session starts', async () => {
  // The driver finds no browser of the asked name in the program it started.
  await assert.rejects(startProgram({ automationArgument: false, sessionLimitMs: 5000 }), /Failed to match capabilities/);
});

test('when the session ends the program ends in order', async (t) => {
  const app = await startProgram({ signedIn: false });
  t.after(() => app.stop());
  const pid = app.pid();
  await app.driver.quit();
  app.driver = null;
  await waitFor(() => !isRunning(pid), { message: 'the program to end' });
  assert.match(app.log(), /\[INFO\] Chronodeck stopped/);
});

function isRunning(pid) {
  try {
    process.kill(pid, 0);
    // An ended child the driver has not reaped yet counts as ended.
    return !/^State:\s+Z/m.test(readFileSync(`/proc/${pid}/status`, 'utf8'));
  } catch {
    return false;
  }
}
