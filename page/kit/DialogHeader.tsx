// A dialog's header: its title, an optional note beside it, and the ✕ that
// closes the dialog.
import type { JSX } from 'preact';
import { dragRegionMouseDown } from '../platform';
import { dialogCloseStyle, dialogHeaderStyle, dialogTitleStyle } from './dialog_styles';

export interface DialogHeaderProps {
  title: string;
  subtitle?: string;
  onClose: () => void;
  /** The header moves the dialog's own frameless window. */
  dragRegion?: boolean;
  style?: JSX.CSSProperties;
}

export function DialogHeader({ title, subtitle, onClose, dragRegion = false, style }: DialogHeaderProps) {
  return (
    <div
      data-drag-region={dragRegion ? 'true' : undefined}
      style={{ ...dialogHeaderStyle, ...style }}
      onMouseDown={dragRegion ? dragRegionMouseDown : undefined}
    >
      <span style={dialogTitleStyle}>{title}</span>
      {subtitle && <span style={{ fontSize: 11, color: 'var(--text3)' }}>{subtitle}</span>}
      <button type="button" style={dialogCloseStyle} onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
