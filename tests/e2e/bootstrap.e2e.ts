// Which view and which role each window's page starts with.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  builtPageDir,
  FakeHost,
  usePageBrowser,
  openPlainPage,
  startPageServer,
  viewSelector,
} from './harness';

const shared = usePageBrowser(() => startPageServer(builtPageDir()));


describe('inside the program', () => {
  let host: FakeHost;

  beforeEach(async () => {
    host = await FakeHost.start(shared.browser, shared.origin);
  });

  afterEach(async () => {
    expect(host.pageErrors).toEqual([]);
    await host.close();
  });

  it('renders the strip view into the one root element of the entry page', async () => {
    const page = await host.openWindow('strip');
    // The view's module is loaded after the entry page's.
    await page.locator(viewSelector('StripWindow')).waitFor();
    await expect(page.locator(viewSelector('StripWindow')).count()).resolves.toBe(1);
    const shape = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      bodyChildren: [...document.body.children].map((el) => el.id),
      rootFilled: (document.getElementById('root')?.childElementCount ?? 0) > 0,
    }));
    expect(shape).toEqual({ lang: 'en', bodyChildren: ['root'], rootFilled: true });
    await expect(page.locator('[data-preview="desk"]').count()).resolves.toBe(0);
  });

  it('starts the settings sync, which follows other windows through vx:settings', async () => {
    await host.openWindow('strip');
    await host.waitForListener('vx:settings', 'strip');
  });

  it.each([
    ['panel', 'PanelWindow'],
    ['main', 'MainWindow'],
    [null, 'DevPreview'],
    ['nonsense', 'DevPreview'],
  ])('renders window %j as %s', async (label, view) => {
    const page = await host.openWindow(label);
    const selector = view === 'DevPreview' ? '[data-preview="desk"]' : viewSelector(view);
    await page.locator(selector).waitFor();
  });

  describe('role', () => {
    // The owner's session listens to vx:action first; a mirror listens to vx:state and asks for it.
    it.each([['strip'], [null]])('window %j is the owner', async (label) => {
      await host.openWindow(label);
      await host.waitForListener('vx:action', label);
      expect(host.invocationsOf('plugin:event|listen', label).some((inv) => inv.args.event === 'vx:state')).toBe(false);
    });

    it('window "panel" is a mirror that follows the state its view reads', async () => {
      await host.openWindow('panel');
      await host.waitForListener('vx:state', 'panel');
      await host.waitForInvocation('plugin:event|emit', (inv) => inv.label === 'panel' && inv.args.event === 'vx:request');
      expect(host.invocationsOf('plugin:event|listen', 'panel').some((inv) => inv.args.event === 'vx:action')).toBe(false);
    });

    it('window "nonsense" is a mirror: it holds no action table', async () => {
      const page = await host.openWindow('nonsense');
      await page.locator('[data-preview="desk"]').waitFor();
      // The session's first listen says which role it took: an owner's is vx:action, a mirror's vx:state.
      await host.waitForInvocation(
        'plugin:event|listen',
        (inv) => inv.label === 'nonsense' && (inv.args.event === 'vx:state' || inv.args.event === 'vx:action'),
      );
      expect(host.invocationsOf('plugin:event|listen', 'nonsense').some((inv) => inv.args.event === 'vx:action')).toBe(false);
    });
  });
});

describe('in a plain browser', () => {
  it('renders the panel view for win=panel and touches no host', async () => {
    const { context, page, pageErrors } = await openPlainPage(shared.browser, shared.origin, { query: 'win=panel' });
    try {
      await page.locator(viewSelector('PanelWindow')).waitFor();
      await expect(page.evaluate(() => '__CHRONODECK_IPC__' in window)).resolves.toBe(false);
      expect(pageErrors).toEqual([]);
    } finally {
      await context.close();
    }
  });
});
