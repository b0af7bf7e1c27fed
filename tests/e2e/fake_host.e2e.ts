// The fake program itself, seen from the page's own platform module: later flows rely on
// its answers, rejections and event routing behaving like the native side.
import type { Page } from 'playwright-core';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { FakeHost, usePageBrowser, repoRoot, startPageDevServer } from './harness';

type Platform = typeof import('../../page/platform');
declare const platform: Platform;
declare const received: Array<[string, unknown]>;

const shared = usePageBrowser(() => startPageDevServer(repoRoot));
let host: FakeHost;


beforeEach(async () => {
  host = await FakeHost.start(shared.browser, shared.origin, {
    http_request: (args) => ({ status: 200, body: `echo ${String(args.url)}` }),
    secret_get: () => {
      throw new Error('no such secret');
    },
  });
});

afterEach(async () => {
  expect(host.pageErrors).toEqual([]);
  await host.close();
});

/** Opens a window and gives it `platform` (the page's platform module) and a `received` log. */
async function openWithPlatform(label: string): Promise<Page> {
  const page = await host.openWindow(label);
  // Written as text so the test runner leaves the import to the page.
  await page.evaluate("import('/platform/index.ts').then((m) => { window.platform = m; window.received = []; })");
  return page;
}

function listenIn(page: Page, event: string): Promise<void> {
  return page.evaluate(async (name) => {
    await platform.listen(name, (payload) => received.push([name, payload]));
  }, event);
}

describe('fake program', () => {
  it('answers from the handler table, records the call and rejects with a plain text', async () => {
    const page = await openWithPlatform('main');
    const outcome = await page.evaluate(async () => {
      const answer = await platform.invoke('http_request', { method: 'GET', url: 'http://x/' });
      const refusal = await platform.invoke('secret_get', { key: 'k' }).catch((err: unknown) => err);
      return { answer, refusal, inside: platform.insideFramework };
    });
    expect(outcome).toEqual({ answer: { status: 200, body: 'echo http://x/' }, refusal: 'no such secret', inside: true });
    expect(host.invocationsOf('http_request', 'main')).toEqual([
      { label: 'main', cmd: 'http_request', args: { method: 'GET', url: 'http://x/' } },
    ]);
  });

  it('routes emit to every listening window, emit_to to its target only, and native events to listeners', async () => {
    // Event names of their own, so the session's traffic between the windows stays out of the way.
    const one = await openWithPlatform('main');
    const two = await openWithPlatform('settings');
    await listenIn(one, 'e2e:all');
    await listenIn(two, 'e2e:all');
    await listenIn(two, 'e2e:direct');

    await two.evaluate(() => platform.emit('e2e:all', { n: 1 }));
    await one.evaluate(() => platform.emitTo('settings', 'e2e:direct', {}));
    await host.emitNative('e2e:nobody', 5);
    await host.emitNative('e2e:all', { n: 2 }, 'main');

    const expectReceived = async (page: Page, events: Array<[string, unknown]>) => {
      await expect.poll(() => page.evaluate(() => received), { timeout: 5000 }).toEqual(events);
    };
    await expectReceived(one, [['e2e:all', { n: 1 }], ['e2e:all', { n: 2 }]]);
    await expectReceived(two, [['e2e:all', { n: 1 }], ['e2e:direct', {}]]);
  });
});
