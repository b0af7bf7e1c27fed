// The stopped-timer alert: a blinking red frame around the preferred display's
// work area while the timer is stopped and the alert is not snoozed. The
// window never takes the mouse: the native side keeps it click-through and
// unfocusable, and the frame itself lets pointer events through.
import { useEffect } from 'preact/hooks';
import { alertNeeded } from '../core/selectors';
import { followStateWhileHidden, getViewState, useViewState, type ViewState } from '../core/store';
import { currentWindow, insideFramework } from '../platform';
import { coverWorkArea } from '../kit/window_geometry';
import { usePlacementEvents } from './placement';

/** How long the alert must stay needed before the frame shows: a quick stop-and-resume never flashes it. */
export const alertShowDelayMs = 350;

/**
 * The alert is due. While the first connection is still being made the
 * timer's state is not known yet, so a start of the program never flashes it.
 */
function frameNeeded(state: ViewState): boolean {
  return state.connection !== 'connecting' && alertNeeded(state);
}

export function AlertWindow() {
  // The window is hidden until the state says otherwise, so it follows the state while hidden.
  followStateWhileHidden();
  const needed = frameNeeded(useViewState());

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
    if (frameNeeded(getViewState())) void coverWorkArea();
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
