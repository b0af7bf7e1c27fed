// A desk with the overlays on it, for working on the views in an ordinary browser
// without the desktop program. The program itself never shows it.
import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { AddDialog } from './dialogs/AddDialog';
import { PanelContent } from './overlays/PanelContent';
import { StripWindow } from './overlays/StripWindow';

type Style = JSX.CSSProperties;

const deskStyle: Style = {
  position: 'absolute',
  inset: 0,
  overflow: 'hidden',
  background: 'var(--desk)',
};

const mockWindowStyle: Style = {
  position: 'absolute',
  borderRadius: 10,
  background: 'var(--surface)',
  border: '1px solid var(--border)',
};

const mockWindowOneStyle: Style = { ...mockWindowStyle, left: '7%', top: '24%', width: '38%', height: '42%', opacity: 0.5 };
const mockWindowTwoStyle: Style = { ...mockWindowStyle, right: '9%', top: '38%', width: '30%', height: '40%', opacity: 0.4 };

const stripAreaStyle: Style = { position: 'absolute', top: 0, left: 0, right: 0, zIndex: 90 };

const hintStyle: Style = {
  position: 'absolute',
  top: 'calc(100% + 1px)',
  left: '50%',
  transform: 'translateX(-50%)',
  whiteSpace: 'nowrap',
  fontSize: 8,
  letterSpacing: '.08em',
  color: 'var(--text3)',
  opacity: 0.55,
  textTransform: 'uppercase',
  pointerEvents: 'none',
};

const panelSlotStyle: Style = { position: 'absolute', top: 0, left: 0, right: 0, display: 'flex', justifyContent: 'center' };

const nothing = (): void => undefined;

export function DevPreview() {
  const [hovered, setHovered] = useState(false);
  const [pinned, setPinned] = useState(false);
  const [addOpen, setAddOpen] = useState(false);
  const panelShown = hovered || pinned;

  return (
    <div data-preview="desk" style={deskStyle}>
      <div data-preview="mock-window" style={mockWindowOneStyle} />
      <div data-preview="mock-window" style={mockWindowTwoStyle} />
      {/* The panel lies inside this area, so moving from the strip onto the panel keeps it open. */}
      <div
        data-preview="strip-area"
        style={stripAreaStyle}
        onMouseEnter={() => setHovered(true)}
        onMouseLeave={() => setHovered(false)}
      >
        <StripWindow />
        {panelShown ? (
          <div style={panelSlotStyle}>
            <PanelContent
              onOpenApp={nothing}
              onOpenSend={nothing}
              onOpenAdd={() => setAddOpen(true)}
              pinned={pinned}
              onTogglePin={() => setPinned((was) => !was)}
            />
          </div>
        ) : (
          <div data-preview="hint" style={hintStyle}>
            click-through · najeď myší
          </div>
        )}
      </div>
      {addOpen && <AddDialog onClose={() => setAddOpen(false)} />}
    </div>
  );
}
