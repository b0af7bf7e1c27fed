// The page's log lines reach the native log command through the on-demand log module.
// No view logs on its own yet, so the flow calls the log functions of the page it runs in
// (served by the development server, where page modules can be imported by path).
import { describe, expect, it } from 'vitest';
import { FakeHost, usePageBrowser, repoRoot, startPageDevServer } from './harness';

const shared = usePageBrowser(() => startPageDevServer(repoRoot));


// A page module by its path; written as text so the test runner leaves the import to the page.
declare function pageModule(path: string): Promise<typeof import('../../page/core/log')>;
const definePageModule = "window.pageModule = (path) => import(path)";

describe('log forwarding', () => {
  it('sends logWarn to plugin:log|log at level 4 with the joined line', async () => {
    const host = await FakeHost.start(shared.browser, shared.origin);
    try {
      const page = await host.openWindow('strip');
      await page.evaluate(definePageModule);
      const stack = await page.evaluate(async () => {
        const log = await pageModule('/core/log.ts');
        const err = new Error('x');
        log.logWarn('a', 3, { b: 1 }, err);
        return err.stack;
      });
      // The session logs lines of its own; this flow's line is the one with its text.
      const line = await host.waitForInvocation('plugin:log|log', (inv) => String(inv.args.message).startsWith('a 3 '));
      expect(line.label).toBe('strip');
      expect(line.args).toMatchObject({ level: 4, message: `a 3 {"b":1} x\n${stack}` });
      expect(typeof line.args.location).toBe('string');
      expect(host.pageErrors).toEqual([]);
    } finally {
      await host.close();
    }
  });

  it('keeps the page working when the native side refuses the line', async () => {
    const host = await FakeHost.start(shared.browser, shared.origin, {
      'plugin:log|log': () => {
        throw new Error('invalid log level');
      },
    });
    try {
      const page = await host.openWindow('strip');
      await page.evaluate(definePageModule);
      const unhandled = await page.evaluate(async () => {
        let rejections = 0;
        window.addEventListener('unhandledrejection', () => rejections++);
        const log = await pageModule('/core/log.ts');
        log.logError('refused');
        // No event says that a rejection was handled: the browser reports an
        // unhandled one within a task or two, far inside this time.
        const timeToReportAnUnhandledRejection = 300;
        await new Promise((r) => setTimeout(r, timeToReportAnUnhandledRejection));
        return rejections;
      });
      await host.waitForInvocation('plugin:log|log', (inv) => inv.args.level === 5 && inv.args.message === 'refused');
      expect(unhandled).toBe(0);
      expect(host.pageErrors).toEqual([]);
    } finally {
      await host.close();
    }
  });
});
