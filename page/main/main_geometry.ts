// The main window's stored size and position, and the tray's reset of it,
// which also brings the window up, hidden or not.
import { useEffect } from 'preact/hooks';
import { useStartedOnce } from '../kit/before_show';
import { restoreMainWindowState, resetMainWindowState, trackMainWindowState } from '../kit/window_geometry';
import { resetPositionsEvent } from '../overlays/placement';
import { currentWindow, insideFramework, listen } from '../platform';

/** On `vx:reset-positions`: default size, centred, then shown and focused. */
export async function resetAndShowMainWindow(): Promise<void> {
  await resetMainWindowState();
  const win = currentWindow();
  await win.show();
  await win.setFocus();
}

export function useMainWindowGeometry(): void {
  // A page loaded by the window's first show puts it in its stored place before it is mapped.
  const restoreOnce = useStartedOnce(restoreMainWindowState);
  useEffect(() => {
    const stopTracking = trackMainWindowState();
    let stopListening: (() => void) | null = null;
    let unmounted = false;
    if (insideFramework) {
      // A reset that woke this page comes right after its start: the stored
      // place, still being restored, must not land after the default one.
      const reset = (): Promise<void> => restoreOnce().then(resetAndShowMainWindow);
      void listen(resetPositionsEvent, () => void reset().catch(() => undefined)).then((off) => {
        if (unmounted) off();
        else stopListening = off;
      });
    }
    return () => {
      unmounted = true;
      stopTracking();
      stopListening?.();
    };
  }, []);
}
