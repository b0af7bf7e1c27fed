// The main window of a program that starts signed out: its banner, a browser
// sign-in the user cancels, and one completed against the brix stand-in
// through the program's loopback listener.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { By } from 'selenium-webdriver';
import { startProgram, waitFor } from './harness.mjs';
import { makeBrowserStandin } from './browser_standin.mjs';
import { projectVersion } from '../../tools/project_version.mjs';

let app;
let browser;
before(async () => {
  browser = makeBrowserStandin();
  app = await startProgram({ signedIn: false, env: browser.env });
  await app.invoke('panel', 'show_main');
});
after(async () => {
  await app?.stop();
  browser?.cleanup();
});

const click = async (selector) => {
  await app.switchTo('main');
  await app.driver.findElement(By.css(selector)).click();
};

const signedOutBanner = `
  const b = document.querySelector('[data-banner="signed-out"]');
  if (!b) return null;
  const button = b.querySelector('[data-sign-in]');
  return {
    texts: [...b.querySelectorAll(':scope > div > div')].map((d) => d.textContent),
    button: button.textContent,
    disabled: button.disabled,
    cancel: b.querySelector('[data-cancel-sign-in]')?.textContent ?? null,
  };`;

test('signed out: the banner says so and offers the browser sign-in', async () => {
  const banner = await app.waitInPage('main', signedOutBanner, { timeoutMs: 20000, message: 'the signed-out banner' });
  assert.deepEqual(banner, {
    texts: ['Nejsi přihlášený do brixu', 'Stopky jsou v brixu – Chronodeck je ukazuje a ovládá. Přihlášení otevře prohlížeč.'],
    button: 'Přihlásit se',
    disabled: false,
    cancel: null,
  });
});

test('a browser sign-in cancelled from the banner ends without an error line', async () => {
  browser.setHold(true);
  await click('[data-sign-in]');
  const waiting = await app.waitInPage('main', `const s = (${fn(signedOutBanner)})(); return s?.cancel ? s : null;`, {
    message: 'the banner waiting for the browser',
  });
  assert.deepEqual([waiting.button, waiting.disabled, waiting.cancel], ['Čekám na prohlížeč…', true, 'Zrušit']);
  const authorize = await waitFor(() => browser.opened().find((u) => u.includes('/api/v1/oauth/authorize?')), {
    message: 'the authorize address in the browser',
  });
  const redirect = new URL(authorize).searchParams.get('redirect_uri');
  assert.match(redirect, /^http:\/\/127\.0\.0\.1:\d+\/callback$/);
  await click('[data-cancel-sign-in]');
  const after = await app.waitInPage('main', `const s = (${fn(signedOutBanner)})(); return s && !s.cancel ? s : null;`, {
    message: 'the banner after the cancel',
  });
  assert.equal(after.button, 'Přihlásit se');
  assert.equal(await app.run('main', "return document.querySelector('[data-sign-in-error]')"), null);
  // The loopback listener was closed by the cancel.
  const port = new URL(redirect).port;
  await assert.rejects(fetch(`http://127.0.0.1:${port}/callback?code=x&state=y`));
});

test('a browser sign-in from the banner completes against the stand-in and the window follows the user', async () => {
  browser.setHold(false);
  app.standin.clearRequests();
  await click('[data-sign-in]');
  await app.waitInPage('main', "return !document.querySelector('[data-banner]') && document.querySelector('[data-user]')?.textContent", {
    timeoutMs: 20000,
    message: 'the main window signed in and online',
  });
  assert.equal(await app.run('main', "return document.querySelector('[data-user]').textContent"), 'Jana Nováková');
  const [token] = app.standin.requests({ path: '/api/v1/oauth/token', method: 'POST' });
  assert.match(token.body, /grant_type=authorization_code/);
  // The title of the X window carries the version and the user.
  await waitFor(() => app.xWindows().some((w) => w.name === `Chronodeck ${projectVersion} — Jana Nováková`), {
    message: 'the main window titled with the user',
  });
  // The owner reconnected with the new sign-in: the timer arrives in the main window.
  await app.waitInPage('main', "return document.querySelectorAll('[data-row]').length === 3", {
    timeoutMs: 20000,
    message: 'the demo timer rows',
  });
});

/** A function body as a callable expression. */
function fn(body) {
  return `() => { ${body} }`;
}
