// A stand-in for the desktop program around any number of page windows: it injects
// the host's wire (`__CHRONODECK_IPC__`) before the page's scripts run, records every
// command with its arguments, answers from a table of handlers, and routes events
// between the windows the way the native event hub does (only to windows that listen).
import type { Browser, BrowserContext, Page } from 'playwright-core';

export interface Invocation {
  /** `win` of the calling window's address (null without one). */
  label: string | null;
  cmd: string;
  args: Record<string, unknown>;
}

/** Answers one command. Its value resolves the page's invoke; a throw rejects it with the text. */
export type CommandHandler = (args: Record<string, unknown>, from: { label: string | null }) => unknown;

type Answer = { ok: true; value: unknown } | { ok: false; error: string };

const bindingName = '__chronodeckFakeHost';

/** Page actions fail after this long, well inside a test's own time limit, so a failure names its step. */
export const actionTimeoutMs = 5000;

// Runs in the page before any of its scripts. The binding is looked up per call,
// since the test framework may install it after this script.
function installWire(name: string): void {
  const host = window as unknown as Record<string, (cmd: string, args: unknown) => Promise<Answer>>;
  (window as unknown as { __CHRONODECK_IPC__: unknown }).__CHRONODECK_IPC__ = {
    invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
      return host[name](cmd, args ?? {}).then((answer) => (answer.ok ? answer.value : Promise.reject(answer.error)));
    },
  };
}

function labelOf(page: Page): string | null {
  try {
    return new URL(page.url()).searchParams.get('win');
  } catch {
    return null;
  }
}

function errorText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

export class FakeHost {
  readonly invocations: Invocation[] = [];
  /** Uncaught errors of the pages, as "<label>: <message>". */
  readonly pageErrors: string[] = [];
  private readonly handlers = new Map<string, CommandHandler>();
  private readonly listening = new Map<Page, Set<string>>();
  private readonly windows: Page[] = [];

  private constructor(
    readonly context: BrowserContext,
    private readonly origin: string,
  ) {}

  /**
   * A fresh browser context (its own local storage, shared by all its windows like the
   * program's web views) with the wire installed in every page opened in it.
   */
  static async start(browser: Browser, origin: string, handlers: Record<string, CommandHandler> = {}): Promise<FakeHost> {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    context.setDefaultTimeout(actionTimeoutMs);
    const host = new FakeHost(context, origin);
    for (const [cmd, handler] of Object.entries(handlers)) host.handle(cmd, handler);
    await context.exposeBinding(bindingName, (source, cmd: string, args: Record<string, unknown>) =>
      host.answer(source.page, cmd, args),
    );
    await context.addInitScript(installWire, bindingName);
    return host;
  }

  /** Sets (or replaces) the answer of one command. */
  handle(cmd: string, handler: CommandHandler): void {
    this.handlers.set(cmd, handler);
  }

  /** Opens `index.html?win=<label>` (no `win` for null) as a window of the program. */
  async openWindow(label: string | null, extraQuery = ''): Promise<Page> {
    const page = await this.context.newPage();
    this.windows.push(page);
    this.listening.set(page, new Set());
    page.on('pageerror', (err) => this.pageErrors.push(`${labelOf(page)}: ${err.message}`));
    const query = new URLSearchParams(extraQuery);
    if (label !== null) query.set('win', label);
    const search = query.toString();
    await page.goto(`${this.origin}/index.html${search ? `?${search}` : ''}`);
    return page;
  }

  /** Recorded commands named `cmd`, optionally only those of one window. */
  invocationsOf(cmd: string, label?: string | null): Invocation[] {
    return this.invocations.filter((inv) => inv.cmd === cmd && (label === undefined || inv.label === label));
  }

  /** Waits until a recorded command named `cmd` satisfies `match`, and returns it. */
  async waitForInvocation(cmd: string, match: (inv: Invocation) => boolean = () => true, timeoutMs = 5000): Promise<Invocation> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const found = this.invocations.find((inv) => inv.cmd === cmd && match(inv));
      if (found) return found;
      if (Date.now() > deadline) {
        const seen = this.invocations.map((inv) => `${inv.label}:${inv.cmd}`).join(', ');
        throw new Error(`no ${cmd} invocation matched within ${timeoutMs} ms; seen: ${seen}`);
      }
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  /** Waits until the window `label` listens to `event`. */
  async waitForListener(event: string, label: string | null, timeoutMs = 5000): Promise<void> {
    await this.waitForInvocation('plugin:event|listen', (inv) => inv.label === label && inv.args.event === event, timeoutMs);
  }

  /** Delivers a native event to every listening window, or to the one window `label`. */
  async emitNative(event: string, payload: unknown = null, label?: string | null): Promise<void> {
    const targets = this.windows.filter(
      (page) => !page.isClosed() && this.listening.get(page)?.has(event) && (label === undefined || labelOf(page) === label),
    );
    await Promise.all(
      targets.map((page) =>
        page.evaluate(
          ([name, data]) => {
            const wire = (window as unknown as { __CHRONODECK_IPC__?: { onEvent?: (e: string, p: unknown) => void } })
              .__CHRONODECK_IPC__;
            wire?.onEvent?.(name, data);
          },
          [event, payload] as const,
        ),
      ),
    );
  }

  async close(): Promise<void> {
    await this.context.close();
  }

  private async answer(page: Page, cmd: string, args: Record<string, unknown>): Promise<Answer> {
    const label = labelOf(page);
    this.invocations.push({ label, cmd, args });
    try {
      const custom = this.handlers.get(cmd);
      const value = custom ? await custom(args, { label }) : this.builtIn(page, cmd, args);
      return { ok: true, value: value === undefined ? null : value };
    } catch (err) {
      return { ok: false, error: errorText(err) };
    }
  }

  // The event hub of the native side; every other command answers null unless a test says otherwise.
  private builtIn(page: Page, cmd: string, args: Record<string, unknown>): unknown {
    const event = typeof args.event === 'string' ? args.event : '';
    switch (cmd) {
      case 'plugin:event|listen':
        this.listening.get(page)?.add(event);
        return null;
      case 'plugin:event|unlisten':
        this.listening.get(page)?.delete(event);
        return null;
      case 'plugin:event|emit':
        // Delivered after the answer, as the native side posts events to the main loop.
        setTimeout(() => void this.emitNative(event, args.payload ?? null).catch(() => undefined), 0);
        return null;
      case 'plugin:event|emit_to': {
        const target = typeof args.target === 'string' ? args.target : '';
        setTimeout(() => void this.emitNative(event, args.payload ?? null, target).catch(() => undefined), 0);
        return null;
      }
      default:
        return null;
    }
  }
}
