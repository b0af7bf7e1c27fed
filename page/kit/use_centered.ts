// Keeps the calling view's window centred on the preferred display: at mount,
// whenever the element's box changes size, and before each show (a hidden page
// sees no size change until it is shown).
import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';
import { renderQueuedNow, useBeforeShow } from './before_show';
import { centerOnDisplay } from './window_geometry';

/**
 * `beforeShow`, when given, brings what the view shows up to date before each
 * show; the window is centred on the box that gives, once.
 */
export function useCenteredOnResize(ref: RefObject<HTMLElement>, beforeShow?: () => Promise<void>): void {
  useBeforeShow(async () => {
    if (beforeShow) {
      await beforeShow();
      renderQueuedNow();
    }
    if (ref.current) await centerOnDisplay(ref.current);
  });
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const center = () => void centerOnDisplay(el).catch(() => undefined);
    center();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(center);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
}
