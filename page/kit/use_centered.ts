// Keeps the calling view's window centred on the preferred display: at mount
// and whenever the element's box changes size.
import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';
import { centerOnDisplay } from './window_geometry';

export function useCenteredOnResize(ref: RefObject<HTMLElement>): void {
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
