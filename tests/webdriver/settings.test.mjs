// The settings window in the real program: the number fields write what
// their rules say, the theme switch recolours every window, and the autostart
// switch writes and removes the desktop session's autostart entry.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { pagesAtStart, startProgram, waitFor } from './harness.mjs';

let app;
// What the first animation frame after the window became visible shows; it
// runs before the page's own scripts (the page loads at the first show).
const firstFrameWatch = `if (new URLSearchParams(location.search).get('win') === 'settings') {
  window.__firstFrame = null;
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState !== 'visible' || window.__firstFrame) return;
    requestAnimationFrame(() => {
      window.__firstFrame = {
        sections: document.querySelectorAll('section').length,
        displays: [...document.querySelectorAll('[data-display-row]')].map((r) => r.dataset.displayRow),
      };
    });
  });
}`;

let firstFrame;
let loadedBeforeShow;
before(async () => {
  app = await startProgram({ env: { CHRONODECK_AUTOMATION_PRELOAD: firstFrameWatch } });
  loadedBeforeShow = await app.mapLoadedWindows(['settings']);
  await app.invoke('panel', 'show_settings');
  await app.waitInPage('settings', "return document.visibilityState === 'visible'");
  firstFrame = await app.waitInPage('settings', 'return window.__firstFrame', { message: 'the first frame of the settings' });
});
after(() => app?.stop());

const stored = (key) => app.run('panel', `return JSON.parse(localStorage.getItem('vx:settings') ?? '{}')[arguments[0]]`, key);

async function typeInto(setting, text) {
  await app.switchTo('settings');
  const input = await app.driver.findElement({ css: `input[data-setting="${setting}"]` });
  await input.click();
  // As a user does: the old number erased key by key, the new one typed, then on to the next field.
  await input.sendKeys(Key.END, ...Array(8).fill(Key.BACK_SPACE), text, Key.TAB);
}

test('the first opening loads the page and renders the view before the first frame, with the displays already listed', async () => {
  assert.equal(loadedBeforeShow, false, 'no page before the first opening');
  const displays = await app.run('settings', 'return [...document.querySelectorAll("[data-display-row]")].map((r) => r.dataset.displayRow)');
  assert.ok(displays.length > 1, 'the display list: the automatic choice and the display');
  assert.deepEqual(firstFrame, { sections: 5, displays });
});

test('the window takes the size of its card, centred on the display, and shows every section', async () => {
  const card = await app.run('settings', `const r = document.querySelector('[data-settings-card]').getBoundingClientRect();
    return { width: r.width, height: Math.ceil(r.height), inner: [innerWidth, innerHeight],
      sections: [...document.querySelectorAll('section > div:first-child')].map((d) => d.textContent) };`);
  assert.equal(card.width, 460);
  assert.deepEqual(card.inner, [460, card.height]);
  assert.deepEqual(card.sections, [
    'Displej překryvu (strip / panel)',
    'Chování',
    'Vzhled',
    'Co zobrazit ve stripu (miniaturní okno)',
    'Co zobrazit v aplikaci (panel, hlavní okno, přidávání)',
  ]);
  const [screenWidth, screenHeight] = await app.run('settings', 'return [screen.width, screen.height]');
  const win = await waitFor(() => app.xWindows().find((w) => w.name === 'Nastavení' && w.viewable && w.width === 460), {
    message: 'the settings window shown at its card size',
  });
  assert.ok(Math.abs(win.x - (screenWidth - win.width) / 2) <= 1, `x ${win.x} centred on ${screenWidth}`);
  assert.ok(Math.abs(win.y - (screenHeight - win.height) / 2) <= 1, `y ${win.y} centred on ${screenHeight}`);
  await app.screenshot('settings', 'settings-window');
});

test('number fields write their fallback, clamp and round as typed', async () => {
  const cases = [
    ['idleThresholdMin', '0', 1],
    ['idleThresholdMin', '300', 240],
    ['idleThresholdMin', '2.5', 3],
    ['hotspotShowDelayMs', '-5', 0],
    ['panelHideDelayMs', '2.5', 3],
  ];
  for (const [setting, text, written] of cases) {
    await typeInto(setting, text);
    await waitFor(async () => (await stored(setting)) === written, { message: `${setting} "${text}" stored as ${written}` });
    const shown = await app.run('settings', `return document.querySelector('input[data-setting="${setting}"]').value`);
    assert.equal(shown, String(written), `${setting} "${text}" shown as written`);
  }
});

// A colour of the theme and the card's background as the engine computes them.
const colours = `return {
  theme: document.documentElement.dataset.theme ?? null,
  surface: getComputedStyle(document.documentElement).getPropertyValue('--surface-solid').trim(),
  body: getComputedStyle(document.body).color,
};`;

test('the theme switch recolours every window', async () => {
  // The dialogs' pages are not loaded yet: they read the theme when they load.
  const windowLabels = [...pagesAtStart, 'settings'];
  const before = {};
  for (const label of windowLabels) before[label] = await app.run(label, colours);
  await app.switchTo('settings');
  await app.driver.findElement({ css: '[data-segmented] [data-value="light"]' }).click();
  for (const label of windowLabels) {
    const after = await waitFor(
      async () => {
        const c = await app.run(label, colours);
        return c.theme === 'light' ? c : null;
      },
      { message: `${label} in the light theme` },
    );
    assert.notEqual(after.surface, before[label].surface, `${label}: the surface colour follows`);
    assert.notEqual(after.body, before[label].body, `${label}: the text colour follows`);
  }
  await app.switchTo('settings');
  await app.driver.findElement({ css: '[data-segmented] [data-value="dark"]' }).click();
  for (const label of windowLabels) {
    await app.waitInPage(label, "return document.documentElement.dataset.theme === 'dark'");
  }
});

test('the autostart switch writes and removes the autostart entry, and shows a failure', async () => {
  const folder = join(app.home.env.XDG_CONFIG_HOME, 'autostart');
  const entry = join(folder, 'Chronodeck.desktop');
  const switchState = () =>
    app.run('settings', `return document.querySelector('[role="switch"][title="Spouštět po startu Windows"]').getAttribute('aria-checked')`);
  const click = async () => {
    await app.switchTo('settings');
    await app.driver.findElement({ css: '[role="switch"][title="Spouštět po startu Windows"]' }).click();
  };
  assert.equal(await switchState(), 'false');

  await click();
  await waitFor(async () => (await switchState()) === 'true', { message: 'the switch on' });
  assert.match(readFileSync(entry, 'utf8'), /^Exec=".*chronodeck"$/m);

  await click();
  await waitFor(async () => (await switchState()) === 'false', { message: 'the switch off' });
  assert.equal(existsSync(entry), false);

  // A file where the folder should be: the system's text below the switch, which stays off.
  rmSync(folder, { recursive: true, force: true });
  writeFileSync(folder, 'not a folder');
  await click();
  const error = await app.waitInPage('settings', "return document.querySelector('[data-autostart-error]')?.textContent");
  assert.match(error, /\(os error \d+\)$/);
  assert.equal(await switchState(), 'false');
  rmSync(folder, { force: true });
  mkdirSync(folder);
});
