// The program accepts a WebDriver session only when it is started for one.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startProgram } from './harness.mjs';

test('without its automation argument the program refuses the driver: no session starts', async () => {
  // The driver finds no browser of the asked name in the program it started.
  await assert.rejects(startProgram({ automationArgument: false, sessionLimitMs: 5000 }), /Failed to match capabilities/);
});
