// This page's part in showing its window: the native side calls the step below
// before it maps the hidden window (see core/show_ready.ts), and views add
// what they must redo first (measure and place, centre) with `useBeforeShow`.
import { options } from 'preact';
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { logWarn } from '../core/log';
import { createShowReady, type ShowStep } from '../core/show_ready';
import { setBeforeShow } from '../platform';

// Preact runs queued re-renders in a microtask; before a show they run at once,
// so the DOM the first frame paints is the one the current state gives.
let queuedRenders: (() => void) | null = null;
/** Renders now what the views' state changes have queued (also for a step that changed state and measures next). */
export function renderQueuedNow(): void {
  const run = queuedRenders;
  queuedRenders = null;
  run?.();
}

// The session's, set at start (the views need not load the session to add their steps).
let refreshState: () => Promise<void> = async () => undefined;
// The log is looked up when used: the views' tests replace it.
const showReady = createShowReady({
  refreshState: () => refreshState(),
  flushRenders: renderQueuedNow,
  warn: (...args) => logWarn(...args),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
});

/**
 * Takes over the scheduling of re-renders and answers the native side's call
 * before a show; `refresh` brings the view state up to date.
 */
export function startBeforeShow(refresh: () => Promise<void>): void {
  refreshState = refresh;
  options.debounceRendering = (run) => {
    queuedRenders = run;
    queueMicrotask(renderQueuedNow);
  };
  setBeforeShow(() => showReady.run());
}

/**
 * Renders this page's view only when its window is first shown (see
 * `ShowReady.mountAtShow`): a window that may never be opened holds no view.
 */
export function mountAtFirstShow(mount: () => Promise<void>): void {
  showReady.mountAtShow(mount);
}

/**
 * The next show waits for this page's view to be rendered: a page loaded by
 * its window's first show is mapped with its view in it.
 */
export function showAfterRender(rendering: Promise<unknown>): void {
  showReady.renderingNow(rendering);
}

/**
 * Runs `step` before the first show of this window while the calling view is
 * mounted: what a view loads at its start (the signed-in user, its stored
 * size), awaited for a window whose page was loaded by that show.
 */
export function useBeforeFirstShow(step: ShowStep): void {
  const latest = useRef(step);
  latest.current = step;
  useLayoutEffect(() => {
    const remove = showReady.add(() => {
      remove();
      return latest.current();
    });
    return remove;
  }, []);
}

/**
 * Starts `start` once, at mount, and has the window's first show wait for it
 * (see `useBeforeFirstShow`). Returns the start, which answers that one run
 * to every later caller.
 */
export function useStartedOnce<T>(start: () => Promise<T>): () => Promise<T> {
  const started = useRef<Promise<T> | null>(null);
  const once = (): Promise<T> => (started.current ??= start());
  useBeforeFirstShow(once);
  useEffect(() => {
    void once();
  }, []);
  return once;
}

/**
 * Runs `step` before each show of this window while the calling view is
 * mounted. The step is added as the view is rendered (not after the next
 * paint, which a hidden window does not have), so a view mounted by a show
 * takes part in that show already.
 */
export function useBeforeShow(step: ShowStep): void {
  const latest = useRef(step);
  latest.current = step;
  useLayoutEffect(() => showReady.add(() => latest.current()), []);
}
