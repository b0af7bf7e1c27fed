// When an overlay re-places its window: at mount, when its box really changes
// size, and on the three placement events. The once-a-second re-render of the
// strip and the panel changes their text, rarely their size: a box that keeps
// its size, rounded up to whole CSS pixels, causes no window operation.
import type { RefObject } from 'preact';
import { useEffect, useMemo, useRef } from 'preact/hooks';
import { overlayReapplyEvent } from '../core/settings';
import { useBeforeShow } from '../kit/before_show';
import { displaysChangedEvent, listen } from '../platform';

export const resetPositionsEvent = 'vx:reset-positions';
/** The events after which every overlay places itself again. */
export const placementEvents: readonly string[] = [resetPositionsEvent, overlayReapplyEvent, displaysChangedEvent];

/** A filter of measured boxes: true when the size, rounded up, differs from the last one seen. */
export function boxSizeChange(): (width: number, height: number) => boolean {
  let last = '';
  return (width, height) => {
    const key = `${Math.ceil(width)}x${Math.ceil(height)}`;
    if (key === last) return false;
    last = key;
    return true;
  };
}

/**
 * Runs placements one at a time. One asked for while another runs is not
 * started beside it: a placement reads where its window stands and moves the
 * windows that follow it (the hotspot follows the strip), so two at once could
 * land the older one's moves last. Asked for any number of times meanwhile,
 * it runs once more afterwards, with what is current then.
 */
export function oneAtATime(): (place: () => Promise<void>) => Promise<void> {
  let running: Promise<void> | null = null;
  let again = false;
  return (place) => {
    if (running) {
      again = true;
      return running;
    }
    running = (async () => {
      do {
        again = false;
        await place().catch(() => undefined);
      } while (again);
      running = null;
    })();
    return running;
  };
}

/** Runs `handler` on each placement event while the calling view is mounted. */
export function usePlacementEvents(handler: () => void): void {
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => {
    let unmounted = false;
    const offs: Array<() => void> = [];
    for (const event of placementEvents) {
      listen(event, () => current.current()).then(
        (off) => (unmounted ? off() : offs.push(off)),
        () => undefined,
      );
    }
    return () => {
      unmounted = true;
      for (const off of offs.splice(0)) off();
    };
  }, []);
}

/**
 * Places the window of the calling view with `place`: at mount, whenever the
 * element's box changes size, and on the placement events; one placement at a
 * time, the last one with the box as it is then.
 */
export function usePlacement(ref: RefObject<HTMLElement>, place: () => Promise<void>): void {
  const current = useRef(place);
  current.current = place;
  const serial = useMemo(oneAtATime, []);
  const placeNow = () => serial(() => current.current());
  const run = () => void placeNow();
  const changed = useMemo(boxSizeChange, []);
  // A hidden page sees no size change until it is shown: before the show the
  // freshly rendered card is measured, and placed when its size changed.
  useBeforeShow(async () => {
    const box = ref.current?.getBoundingClientRect();
    if (box && changed(box.width, box.height)) await placeNow();
  });
  useEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => {
      const box = el.getBoundingClientRect();
      if (changed(box.width, box.height)) run();
    };
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(el);
    return () => observer?.disconnect();
  }, []);
  usePlacementEvents(run);
}
