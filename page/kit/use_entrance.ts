// An entrance animation that plays at each opening of its window and is gone
// once it has played. An ended animation left on an element is not free: with
// it on the panel's card, every small repaint inside the card (the status dot's
// pulse steps, the times each second) took the web process twice as long as
// without it, the card's wide shadow painted again each time.
import { useLayoutEffect, useState } from 'preact/hooks';
import { useShown } from './use_shown';

export interface Entrance {
  /** The CSS animation while the entrance plays, else nothing. */
  animation: string | undefined;
  /** For the animated element's `onAnimationEnd`. */
  onAnimationEnd: (event: { target: EventTarget | null; currentTarget: EventTarget | null }) => void;
}

export function useEntrance(animation: string): Entrance {
  const shown = useShown();
  const [played, setPlayed] = useState(false);
  // Hidden again: the next opening plays it anew.
  useLayoutEffect(() => {
    if (!shown) setPlayed(false);
  }, [shown]);
  return {
    animation: shown && !played ? animation : undefined,
    // Only the element's own animation ends the entrance, not one of a child.
    onAnimationEnd: (event) => {
      if (event.target === event.currentTarget) setPlayed(true);
    },
  };
}
