// What a hidden window's page does just before the native side maps the window,
// so the first frame the user sees is current: the view state is brought up to
// date (a hidden mirror does not follow the owner), the views render it, then
// the views' own steps run (an overlay measures its card and places its window,
// a dialog centres its window on the dialog), and the rendering they caused is
// flushed too. The steps' waits (a view's user or stored place, asked as the
// page started) are bounded from when the view is rendered, not from the
// native side's call: a page loaded by its window's first show spends a good
// part of any fixed time on its own start, the more so on a busy web process,
// and would be shown without what the server had answered in time. The native
// side still shows the window after a longer limit of its own, for a page that
// is stuck, so nothing here ever has to fail loudly.

/** A view's own step before its window is shown; may be asynchronous. */
export type ShowStep = () => Promise<unknown> | void;

/** How long the views' steps may take at most, counted from when the view is rendered. */
export const stepsLimitMs = 500;

export interface ShowReadyDeps {
  /** Brings the view state up to date and notifies its subscribers. */
  refreshState: () => Promise<void>;
  /** Runs the renders the UI library has queued, now. */
  flushRenders: () => void;
  warn: (...args: unknown[]) => void;
  setTimeout: (run: () => void, ms: number) => unknown;
  clearTimeout: (handle: unknown) => void;
}

export interface ShowReady {
  /** Adds a step; returns the function that removes it. */
  add(step: ShowStep): () => void;
  /**
   * Renders the page's view at the next show, after the state is brought up
   * to date and before the steps, so the steps the view adds run for that
   * first show too. Tried again at the following show when it fails.
   */
  mountAtShow(mount: () => Promise<void>): void;
  /**
   * The view's render, started as the page loaded: a show that comes while it
   * still runs (a page loaded by its window's first show) waits for it, so
   * the steps the view adds run for that show too.
   */
  renderingNow(rendering: Promise<unknown>): void;
  /** Everything before a show; never rejects, and never waits for the steps longer than `stepsLimitMs`. */
  run(): Promise<void>;
}

export function createShowReady(deps: ShowReadyDeps): ShowReady {
  const steps = new Set<ShowStep>();
  let pendingMount: (() => Promise<void>) | null = null;
  let rendering: Promise<unknown> | null = null;
  const flush = (): void => {
    try {
      deps.flushRenders();
    } catch (err) {
      deps.warn('Vykreslení před zobrazením okna selhalo:', err);
    }
  };
  return {
    add(step) {
      steps.add(step);
      return () => void steps.delete(step);
    },
    mountAtShow(mount) {
      pendingMount = mount;
    },
    renderingNow(render) {
      rendering = render;
      // Once done, later shows need not wait.
      const settled = () => {
        if (rendering === render) rendering = null;
      };
      render.then(settled, settled);
    },
    async run() {
      try {
        await deps.refreshState();
      } catch (err) {
        deps.warn('Stav pro zobrazené okno se nepodařilo obnovit:', err);
      }
      const mount = pendingMount;
      pendingMount = null;
      if (mount) {
        try {
          await mount();
        } catch (err) {
          pendingMount ??= mount;
          deps.warn('Pohled okna se nepodařilo vykreslit:', err);
        }
      }
      // Its failure is the page's to report, where it started the render.
      if (rendering) await rendering.catch(() => undefined);
      flush();
      // Each step measures what was just rendered; one that fails leaves the others.
      const stepsDone = Promise.all(
        [...steps].map(async (step) => {
          try {
            await step();
          } catch (err) {
            deps.warn('Krok před zobrazením okna selhal:', err);
          }
        }),
      );
      // A step that outlasts the limit goes on; its result renders in the shown window.
      let limit: unknown = null;
      await Promise.race([stepsDone, new Promise<void>((resolve) => (limit = deps.setTimeout(resolve, stepsLimitMs)))]);
      deps.clearTimeout(limit);
      flush();
    },
  };
}
