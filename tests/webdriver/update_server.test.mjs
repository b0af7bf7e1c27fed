// An automated run sends every call to the server it was given, the update
// check included: with the stand-in over plain http the check goes there and
// is refused for not being https, never sent to the compiled address.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { projectVersion } from '../../tools/project_version.mjs';
import { startProgram, waitFor } from './harness.mjs';

let app;
before(async () => {
  app = await startProgram();
});
after(async () => {
  await app?.stop();
});

test('the update check follows the server address of the automated run', async () => {
  const endpoint = `${app.standin.url}/api/ext/v1/app/update/linux/`;
  const line = await waitFor(
    () => app.log().split('\n').find((l) => l.includes('Kontrola aktualizací selhala:')),
    { message: 'a logged update check' },
  );
  assert.ok(line.includes(`update addresses must use https: ${endpoint}`), line);
  assert.ok(line.endsWith(`/${projectVersion}`), line);
});
