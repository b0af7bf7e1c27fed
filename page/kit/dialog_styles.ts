// Styles shared by every dialog: the modal frame, its header and close button,
// the three kinds of buttons, the days chip and the note field. Colours, radii
// and fonts come from the theme's custom properties.
import type { JSX } from 'preact';

type Style = JSX.CSSProperties;

export const dialogBackdropStyle: Style = {
  position: 'absolute',
  inset: 0,
  background: 'rgba(0,0,0,.55)',
  zIndex: 100,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  padding: 20,
};

/** The dialog card of a given width. */
export function dialogCardStyle(width: number | string): Style {
  return {
    width,
    maxWidth: '94vw',
    maxHeight: '88vh',
    display: 'flex',
    flexDirection: 'column',
    background: 'var(--surface-solid)',
    border: 'var(--bw) solid var(--border2)',
    borderRadius: 'var(--radius)',
    boxShadow: 'var(--shadow)',
    overflow: 'hidden',
    color: 'var(--text)',
  };
}

export const dialogHeaderStyle: Style = {
  display: 'flex',
  alignItems: 'center',
  gap: 10,
  padding: '13px 15px',
  borderBottom: '1px solid var(--border)',
};

export const dialogTitleStyle: Style = { fontSize: 14, fontWeight: 700 };

export const dialogCloseStyle: Style = {
  marginLeft: 'auto',
  width: 26,
  height: 24,
  fontSize: 14,
  borderRadius: 'var(--radiusSm)',
  border: 'none',
  background: 'transparent',
  color: 'var(--text2)',
  cursor: 'pointer',
};

export const secondaryButtonStyle: Style = {
  fontSize: 12,
  fontWeight: 600,
  padding: '8px 14px',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'transparent',
  color: 'var(--text2)',
  cursor: 'pointer',
};

export const outlineButtonStyle: Style = {
  fontSize: 12,
  fontWeight: 600,
  padding: '8px 15px',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--accent)',
  background: 'var(--accentDim)',
  color: 'var(--accent)',
  cursor: 'pointer',
};

export const primaryButtonStyle: Style = {
  fontSize: 12,
  fontWeight: 700,
  padding: '8px 18px',
  borderRadius: 'var(--radiusSm)',
  border: 'none',
  background: 'var(--accent)',
  color: 'var(--accentFg)',
  cursor: 'pointer',
};

export const daysChipStyle: Style = {
  display: 'flex',
  alignItems: 'center',
  gap: 4,
  fontSize: 10,
  fontWeight: 600,
  padding: '4px 8px',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text2)',
  flexGrow: 0,
  flexShrink: 0,
  cursor: 'pointer',
};

export const noteCaptionStyle: Style = {
  display: 'block',
  fontSize: 10,
  fontWeight: 600,
  letterSpacing: '.06em',
  textTransform: 'uppercase',
  color: 'var(--text3)',
  marginBottom: 5,
};

export const noteInputStyle: Style = {
  width: '100%',
  boxSizing: 'border-box',
  font: 'inherit',
  fontSize: 12,
  lineHeight: 1.4,
  padding: '8px 10px',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'var(--surface2)',
  color: 'var(--text)',
  resize: 'vertical',
  minHeight: 34,
};
