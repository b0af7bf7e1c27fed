// The development preview in an ordinary browser: desk, strip, panel on hover, pin, add dialog.
import type { BrowserContext, Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { builtPageDir, usePageBrowser, openPlainPage, startPageServer, viewSelector } from './harness';

const shared = usePageBrowser(() => startPageServer(builtPageDir()));
let context: BrowserContext | undefined;
let pageErrors: string[] = [];


afterEach(async () => {
  expect(pageErrors).toEqual([]);
  await context?.close();
  context = undefined;
});

async function openPreview(settings?: Record<string, unknown>): Promise<Page> {
  const opened = await openPlainPage(shared.browser, shared.origin, { settings });
  context = opened.context;
  pageErrors = opened.pageErrors;
  return opened.page;
}

const hint = (page: Page) => page.locator('[data-preview="hint"]');
// The pin button is found by its tooltip, which says what a click will do.
const pinButton = (page: Page) => page.locator('button[title^="Přišpendlit"], button[title^="Odepnout"]');
const panelShown = async (page: Page) => (await pinButton(page).count()) === 1;
const awayFromStrip = (page: Page) => page.mouse.move(640, 700);

// The panel opens over the strip the moment the pointer arrives, so the pointer is moved
// by coordinates: an element-targeted hover would see the panel as an obstruction.
async function ontoStrip(page: Page): Promise<void> {
  const box = await page.locator(viewSelector('StripWindow')).boundingBox();
  if (!box) throw new Error('the strip has no box');
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
}

describe('development preview', () => {
  it('shows the desk, both mock windows, the strip and the hint, and no panel', async () => {
    const page = await openPreview();
    await page.locator('[data-preview="desk"]').waitFor();
    await expect(page.locator('[data-preview="mock-window"]').count()).resolves.toBe(2);
    await expect(page.locator(`[data-preview="strip-area"] ${viewSelector('StripWindow')}`).count()).resolves.toBe(1);
    await expect(hint(page).textContent()).resolves.toBe('click-through · najeď myší');
    expect(await hint(page).isVisible()).toBe(true);
    expect(await panelShown(page)).toBe(false);
  });

  it('shows the panel while the pointer is on the strip or the panel, and hides it after', async () => {
    const page = await openPreview();
    await ontoStrip(page);
    await pinButton(page).waitFor();
    await expect(hint(page).count()).resolves.toBe(0);

    // The panel lies inside the strip area: moving onto it keeps it open.
    const panel = await page.locator(viewSelector('PanelContent')).boundingBox();
    if (!panel) throw new Error('the panel has no box');
    await page.mouse.move(panel.x + 10, panel.y + panel.height - 5);
    expect(await panelShown(page)).toBe(true);

    await awayFromStrip(page);
    await pinButton(page).waitFor({ state: 'detached' });
    await hint(page).waitFor();
  });

  it('keeps a pinned panel open away from the strip and hides it when unpinned away from it', async () => {
    const page = await openPreview();
    await ontoStrip(page);
    await pinButton(page).click();
    await expect(pinButton(page).getAttribute('title')).resolves.toMatch(/^Odepnout/);

    await awayFromStrip(page);
    await page.waitForTimeout(100);
    expect(await panelShown(page)).toBe(true);
    await expect(hint(page).count()).resolves.toBe(0);

    // Unpin from the keyboard so the pointer stays away.
    await pinButton(page).focus();
    await page.keyboard.press('Enter');
    await pinButton(page).waitFor({ state: 'detached' });
    await hint(page).waitFor();
  });

  it('opens the add dialog from the panel and returns to the pinned panel when it closes', async () => {
    const page = await openPreview();
    await ontoStrip(page);
    await pinButton(page).click();
    await page.locator('button[title="Přidat požadavek"]').click();
    const dialog = page.locator(viewSelector('AddDialog'));
    await dialog.waitFor();

    await dialog.getByRole('button', { name: '✕' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await panelShown(page)).toBe(true);
    await expect(pinButton(page).getAttribute('title')).resolves.toMatch(/^Odepnout/);
  });

  it.each([
    ['dark', 'rgb(18, 21, 27)'],
    ['light', 'rgb(246, 248, 252)'],
  ])('paints the desk with the %s gradient', async (theme, firstStop) => {
    const page = await openPreview({ theme });
    const background = await page
      .locator('[data-preview="desk"]')
      .evaluate((el) => getComputedStyle(el).backgroundImage);
    expect(background).toContain('radial-gradient');
    expect(background).toContain(firstStop);
  });
});
