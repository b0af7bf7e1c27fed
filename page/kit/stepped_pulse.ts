// Blinking and pulsing in a few steps per cycle instead of at the display's
// frame rate. Every change of an element's opacity repaints the window it is
// in; a CSS animation does that some sixty times a second, which in windows
// that stay open for hours (the alert frame, the panel's status dot) costs a
// large share of a core where the desktop renders in software.
import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

export interface Pulse {
  cycleMs: number;
  /** Opacity at the start and end of a cycle. */
  from: number;
  /** Opacity in the middle of a cycle. */
  to: number;
  /** Changes per cycle. */
  steps: number;
}

/** The opacity `ms` into a pulse, easing in and out between `from` and `to` (like an ease-in-out keyframe pair). */
export function pulseOpacity(pulse: Pulse, ms: number): number {
  const phase = (((ms % pulse.cycleMs) + pulse.cycleMs) % pulse.cycleMs) / pulse.cycleMs;
  return pulse.from + (pulse.to - pulse.from) * (0.5 - 0.5 * Math.cos(2 * Math.PI * phase));
}

/**
 * While `on` and the document is shown, steps the opacity of the element in
 * `ref` (or of its descendants matching `selector`) through the pulse;
 * afterwards they take their own opacity again. A hidden window (the panel
 * between openings) is not woken for a pulse nobody sees.
 */
export function useSteppedPulse(ref: RefObject<HTMLElement>, on: boolean, pulse: Pulse, selector?: string): void {
  useEffect(() => {
    if (!on) return;
    const started = performance.now();
    const targets = (): HTMLElement[] => {
      const root = ref.current;
      if (!root) return [];
      return selector ? [...root.querySelectorAll<HTMLElement>(selector)] : [root];
    };
    const step = () => {
      const opacity = pulseOpacity(pulse, performance.now() - started).toFixed(3);
      for (const el of targets()) el.style.opacity = opacity;
    };
    let timer: ReturnType<typeof setInterval> | null = null;
    const follow = () => {
      if (document.hidden) {
        if (timer !== null) clearInterval(timer);
        timer = null;
      } else if (timer === null) {
        step();
        timer = setInterval(step, pulse.cycleMs / pulse.steps);
      }
    };
    follow();
    document.addEventListener('visibilitychange', follow);
    return () => {
      document.removeEventListener('visibilitychange', follow);
      if (timer !== null) clearInterval(timer);
      // Back to the element's own opacity once the pulse stops.
      for (const el of targets()) el.style.opacity = '';
    };
  }, [on]);
}
