// Entry point of the page-flow tests: the built page on a loopback server, Debian's
// chromium driven by playwright-core, and the fake desktop program around the windows.
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { actionTimeoutMs } from './fake_host';

export { startPageDevServer, type DevServer } from './dev_server';
export { actionTimeoutMs, FakeHost, type CommandHandler, type Invocation } from './fake_host';
export { appContentSecurityPolicy, startPageServer, type PageServer } from './page_server';

export const repoRoot = resolve(fileURLToPath(new URL('../..', import.meta.url)));

/** Where the flows find the built page: E2E_PAGE_DIR, else the folder the global setup builds into. */
export function builtPageDir(): string {
  return resolve(repoRoot, process.env.E2E_PAGE_DIR ?? 'build/e2e-page');
}

// The system's browser only: the tests never download one.
export const chromiumPath = '/usr/bin/chromium';
export const chromiumArgs = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

export function launchBrowser(): Promise<Browser> {
  return chromium.launch({ executablePath: chromiumPath, args: chromiumArgs });
}

export interface PlainPage {
  context: BrowserContext;
  page: Page;
  /** Uncaught errors of the page. */
  pageErrors: string[];
}

export interface PlainPageOptions {
  /** The page address's query, without the leading "?". */
  query?: string;
  /** User settings stored in local storage before the page starts. */
  settings?: Record<string, unknown>;
}

/** Opens the page as in an ordinary browser, in a fresh context: no host wire. */
export async function openPlainPage(browser: Browser, origin: string, options: PlainPageOptions = {}): Promise<PlainPage> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  context.setDefaultTimeout(actionTimeoutMs);
  if (options.settings) await presetSettings(context, options.settings);
  const page = await context.newPage();
  const pageErrors: string[] = [];
  page.on('pageerror', (err) => pageErrors.push(err.message));
  await page.goto(`${origin}/index.html${options.query ? `?${options.query}` : ''}`);
  return { context, page, pageErrors };
}

/** Stores user settings in the context's local storage before any page of it starts. */
export async function presetSettings(context: BrowserContext, settings: Record<string, unknown>): Promise<void> {
  await context.addInitScript((text) => {
    if (localStorage.getItem('vx:settings') === null) localStorage.setItem('vx:settings', text);
  }, JSON.stringify(settings));
}

/** The value of a custom property of the theme as the page resolves it. */
export function themeProperty(page: Page, name: string): Promise<string> {
  return page.evaluate((prop) => getComputedStyle(document.documentElement).getPropertyValue(prop).trim(), name);
}

/** A window's view. The views mark their root with `data-view` and the view's name. */
export const viewSelector = (name: string): string => `[data-view="${name}"]`;

/** The browser and page server that one test file shares. */
export interface PageBrowser {
  browser: Browser;
  /** The page server's origin, e.g. "http://127.0.0.1:41234". */
  origin: string;
}

/** Starts Chromium and a page server before the file's tests and stops both after them. */
export function usePageBrowser(startServer: () => Promise<{ origin: string; close(): Promise<void> }>): PageBrowser {
  const shared = {} as PageBrowser;
  let server: { close(): Promise<void> } | undefined;
  beforeAll(async () => {
    const started = await startServer();
    server = started;
    shared.origin = started.origin;
    shared.browser = await launchBrowser();
  });
  afterAll(async () => {
    await shared.browser?.close();
    await server?.close();
  });
  return shared;
}
