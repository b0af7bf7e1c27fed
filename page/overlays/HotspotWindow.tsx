// The hotspot: a few pixels over the strip's time label that open the panel on hover.
import { useEffect, useMemo } from 'preact/hooks';
import { getSettings } from '../core/settings';
import { invoke } from '../platform';
import { cursorInsideWindow } from './cursor_inside';
import { createHotspotHover } from './hotspot_hover';

export function HotspotWindow() {
  const hover = useMemo(
    () =>
      createHotspotHover({
        now: () => performance.now(),
        delayMs: () => getSettings().hotspotShowDelayMs,
        showPanel: () => void invoke('show_panel').catch(() => undefined),
        cursorInside: cursorInsideWindow,
      }),
    [],
  );
  useEffect(() => () => hover.cancel(), [hover]);
  return (
    <div
      data-view="HotspotWindow"
      onMouseEnter={hover.hover}
      onMouseMove={hover.hover}
      onMouseLeave={hover.cancel}
      style={{ position: 'fixed', inset: 0, background: 'rgba(0,0,0,0.004)', cursor: 'default' }}
    />
  );
}
