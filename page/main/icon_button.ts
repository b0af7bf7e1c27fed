// The main window's small outlined square button.
import type { JSX } from 'preact';

export const iconButtonStyle: JSX.CSSProperties = {
  width: 24,
  height: 24,
  display: 'inline-flex',
  alignItems: 'center',
  justifyContent: 'center',
  cursor: 'pointer',
  borderRadius: 'var(--radiusSm)',
  border: '1px solid var(--border2)',
  background: 'transparent',
  color: 'var(--text2)',
  flex: 'none',
  padding: 0,
};

/** A round count at a button's top right corner, 5 px outside it. */
export function badgeStyle(background: string, color: string): JSX.CSSProperties {
  return {
    position: 'absolute',
    top: -5,
    right: -5,
    minWidth: 14,
    height: 14,
    padding: '0 3px',
    borderRadius: 7,
    background,
    color,
    fontSize: 9,
    fontWeight: 700,
    lineHeight: '14px',
    textAlign: 'center',
    pointerEvents: 'none',
  };
}
