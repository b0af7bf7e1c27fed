// Whether this window is shown, for the views' CSS animations. An animation in
// a hidden page never advances, yet it stays running, and whenever another
// window of the program paints (the strip, every second) the engine's
// display-refresh monitor serves it for a while: some twenty wake-ups a second
// of the program, for nothing anyone sees. Views run their animations only
// while shown.
import { useEffect, useState } from 'preact/hooks';
import { useBeforeShow } from './before_show';

/**
 * True while the document is shown, and already from the step before the
 * native side maps the window, so an entrance animation starts with the first
 * frame; false once the document is hidden.
 */
export function useShown(): boolean {
  const [shown, setShown] = useState(() => typeof document === 'undefined' || !document.hidden);
  useBeforeShow(() => setShown(true));
  useEffect(() => {
    const update = () => setShown(!document.hidden);
    update();
    document.addEventListener('visibilitychange', update);
    return () => document.removeEventListener('visibilitychange', update);
  }, []);
  return shown;
}
