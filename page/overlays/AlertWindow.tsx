// The stopped-timer alert: a blinking red frame around the preferred display's
// work area while the timer is stopped and the alert is not snoozed. The
// window never takes the mouse: the native side keeps it click-through and
// unfocusable, and the frame itself lets pointer events through.
import { Fragment, type JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { emit, currentWindow, insideFramework, listen } from '../platform';
import { useSteppedPulse, type Pulse } from '../kit/stepped_pulse';
import { coverWorkArea } from '../kit/window_geometry';
import { alertNeedEvent, alertNeedRequestEvent } from './alert_need';
import { usePlacementEvents } from './placement';

// The frame is drawn along the four edges: a 7 px red line and inside it a
// glow fading inwards over 70 px, blinking together. Only these bands change
// with the blink, in a few steps, so only they are painted again (a blink of
// the whole work area with a blurred shadow kept a core busy for as long as
// the alert showed).
const glow = (direction: string) =>
  `linear-gradient(${direction}, rgba(255, 60, 60, 0.45), rgba(255, 60, 60, 0))`;
type Edge = readonly [name: string, line: JSX.CSSProperties, glow: JSX.CSSProperties];
const edges: readonly Edge[] = [
  ['top', { left: 0, right: 0, top: 0, height: 7 }, { left: 0, right: 0, top: 7, height: 70, background: glow('to bottom') }],
  ['bottom', { left: 0, right: 0, bottom: 0, height: 7 }, { left: 0, right: 0, bottom: 7, height: 70, background: glow('to top') }],
  ['left', { top: 0, bottom: 0, left: 0, width: 7 }, { top: 7, bottom: 7, left: 7, width: 70, background: glow('to right') }],
  ['right', { top: 0, bottom: 0, right: 0, width: 7 }, { top: 7, bottom: 7, right: 7, width: 70, background: glow('to left') }],
];

/** One blink, from faint to strong and back, as the style sheet's "redblink", in four steps. */
export const blink: Pulse = { cycleMs: 1_050, from: 0.15, to: 0.95, steps: 4 };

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
  const frame = useRef<HTMLDivElement>(null);
  useSteppedPulse(frame, needed, blink, '[data-alert-edge], [data-alert-glow]');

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
    <div ref={frame} data-view="AlertWindow" style={{ position: 'fixed', inset: 0, pointerEvents: 'none' }}>
      {edges.map(([edge, line, glowStyle]) => (
        <Fragment key={edge}>
          <div data-alert-glow={edge} style={{ position: 'absolute', pointerEvents: 'none', ...glowStyle }} />
          <div
            data-alert-edge={edge}
            style={{ position: 'absolute', pointerEvents: 'none', background: 'var(--danger)', ...line }}
          />
        </Fragment>
      ))}
    </div>
  );
}
