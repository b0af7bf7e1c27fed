// This page's part in showing its window: the native side calls the step below
// before it maps the hidden window (see core/show_ready.ts), and views add
// what they must redo first (measure and place, centre) with `useBeforeShow`.
import { options } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { logWarn } from '../core/log';
import { createShowReady, type ShowStep } from '../core/show_ready';
import { setBeforeShow } from '../platform';

// Preact runs queued re-renders in a microtask; before a show they run at once,
// so the DOM the first frame paints is the one the current state gives.
let queuedRenders: (() => void) | null = null;
function flushRenders(): void {
  const run = queuedRenders;
  queuedRenders = null;
  run?.();
}

// The session's, set at start (the views need not load the session to add their steps).
let refreshState: () => Promise<void> = async () => undefined;
// The log is looked up when used: the views' tests replace it.
const showReady = createShowReady({
  refreshState: () => refreshState(),
  flushRenders,
  warn: (...args) => logWarn(...args),
});

/**
 * Takes over the scheduling of re-renders and answers the native side's call
 * before a show; `refresh` brings the view state up to date.
 */
export function startBeforeShow(refresh: () => Promise<void>): void {
  refreshState = refresh;
  options.debounceRendering = (run) => {
    queuedRenders = run;
    queueMicrotask(flushRenders);
  };
  setBeforeShow(() => showReady.run());
}

/** Runs `step` before each show of this window while the calling view is mounted. */
export function useBeforeShow(step: ShowStep): void {
  const latest = useRef(step);
  latest.current = step;
  useEffect(() => showReady.add(() => latest.current()), []);
}
