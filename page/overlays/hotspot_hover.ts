// The hotspot's hover: open the panel at once (at most once per 120 ms), or,
// with a show delay, once the mouse has stayed that long and is still inside.

export const showPanelMinGapMs = 120;

export interface HotspotHoverDeps {
  /** Monotonic milliseconds. */
  now: () => number;
  delayMs: () => number;
  showPanel: () => void;
  cursorInside: () => Promise<boolean>;
}

export interface HotspotHover {
  /** Mouse entered or moved over the hotspot. */
  hover(): void;
  /** Mouse left the hotspot. */
  cancel(): void;
}

export function createHotspotHover(deps: HotspotHoverDeps): HotspotHover {
  let lastShow = 0;
  let pending: ReturnType<typeof setTimeout> | null = null;
  let shownOnce = false;

  return {
    hover() {
      const delay = deps.delayMs();
      if (delay <= 0) {
        const now = deps.now();
        if (shownOnce && now - lastShow < showPanelMinGapMs) return;
        shownOnce = true;
        lastShow = now;
        deps.showPanel();
        return;
      }
      if (pending !== null) return;
      pending = setTimeout(() => {
        pending = null;
        void deps.cursorInside().then((inside) => {
          if (inside) deps.showPanel();
        });
      }, delay);
    },
    cancel() {
      if (pending !== null) clearTimeout(pending);
      pending = null;
    },
  };
}
