// The panel window: the card hanging from the preferred display's edge, hidden
// again after the hide delay when the mouse leaves, unless pinned.
import { useEffect, useRef, useState } from 'preact/hooks';
import { getSettings } from '../core/settings';
import { emit, invoke } from '../platform';
import { placeAtEdge } from '../kit/window_geometry';
import { hidePanel } from './panel_commands';
import { PanelContent } from './PanelContent';
import { usePlacement } from './placement';

export function PanelWindow() {
  const [pinned, setPinned] = useState(false);
  const pinnedNow = useRef(false);
  pinnedNow.current = pinned;
  const hideTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const box = useRef<HTMLDivElement>(null);

  usePlacement(box, async () => {
    if (box.current) await placeAtEdge(box.current);
  });

  const clearHide = () => {
    if (hideTimer.current !== null) clearTimeout(hideTimer.current);
    hideTimer.current = null;
  };
  useEffect(() => clearHide, []);

  const onLeave = () => {
    if (pinnedNow.current) return;
    clearHide();
    hideTimer.current = setTimeout(() => {
      hideTimer.current = null;
      hidePanel();
    }, getSettings().panelHideDelayMs);
  };

  const togglePin = () => {
    const next = !pinnedNow.current;
    pinnedNow.current = next;
    if (next) clearHide();
    setPinned(next);
  };

  const closeAndHide = () => {
    clearHide();
    pinnedNow.current = false;
    setPinned(false);
    hidePanel();
  };

  return (
    <div ref={box} data-view="PanelWindow" style={{ display: 'inline-block' }} onMouseEnter={clearHide} onMouseLeave={onLeave}>
      <PanelContent
        pinned={pinned}
        onTogglePin={togglePin}
        onOpenApp={() => {
          void invoke('show_main').catch(() => undefined);
          closeAndHide();
        }}
        onOpenSend={() => {
          void emit('open-send').catch(() => undefined);
          closeAndHide();
        }}
        onOpenAdd={() => {
          void emit('open-add').catch(() => undefined);
          closeAndHide();
        }}
      />
    </div>
  );
}
