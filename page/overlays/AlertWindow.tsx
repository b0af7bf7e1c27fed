// The stopped-timer alert: a blinking red frame around the preferred display's
// work area while the timer is stopped and the alert is not snoozed. The
// window never takes the mouse: the native side keeps it click-through and
// unfocusable, and the frame itself lets pointer events through.
import { useEffect, useRef, useState } from 'preact/hooks';
import { emit, currentWindow, insideFramework, listen } from '../platform';
import { coverWorkArea } from '../kit/window_geometry';
import { alertNeedEvent, alertNeedRequestEvent } from './alert_need';
import { usePlacementEvents } from './placement';

/** How long the alert must stay needed before the frame shows: a quick stop-and-resume never flashes it. */
export const alertShowDelayMs = 350;

/** Whether the alert is due, as the owner window last said. */
function useAlertNeed(): boolean {
  const [needed, setNeeded] = useState(false);
  useEffect(() => {
    let unmounted = false;
    let unlisten: (() => void) | null = null;
    listen<unknown>(alertNeedEvent, (payload) => setNeeded(payload === true)).then(
      (off) => {
        if (unmounted) return off();
        unlisten = off;
        void emit(alertNeedRequestEvent).catch(() => undefined);
      },
      () => undefined,
    );
    return () => {
      unmounted = true;
      unlisten?.();
    };
  }, []);
  return needed;
}

export function AlertWindow() {
  const needed = useAlertNeed();
  const neededNow = useRef(needed);
  neededNow.current = needed;

  useEffect(() => {
    if (!insideFramework) return;
    let superseded = false;
    let timer: ReturnType<typeof setTimeout> | null = null;
    if (needed) {
      timer = setTimeout(() => {
        timer = null;
        void coverWorkArea().then(() => {
          if (!superseded) void currentWindow().show().catch(() => undefined);
        });
      }, alertShowDelayMs);
    } else {
      void currentWindow().hide().catch(() => undefined);
    }
    return () => {
      superseded = true;
      if (timer !== null) clearTimeout(timer);
    };
  }, [needed]);

  usePlacementEvents(() => {
    if (neededNow.current) void coverWorkArea();
  });

  if (!needed) return null;
  return (
    <div
      data-view="AlertWindow"
      style={{
        position: 'fixed',
        inset: 0,
        boxSizing: 'border-box',
        border: '7px solid var(--danger)',
        boxShadow: 'inset 0 0 70px rgba(255, 60, 60, 0.45)',
        pointerEvents: 'none',
        animation: 'redblink 1.05s ease-in-out infinite',
      }}
    />
  );
}
