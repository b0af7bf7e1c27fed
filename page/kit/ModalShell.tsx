// The frame of every dialog: bare in a window of its own (filling it, or at its
// own width), or as an overlay over another view with a backdrop that closes it.
import type { ComponentChildren, JSX } from 'preact';
import { useRef } from 'preact/hooks';
import { dialogBackdropStyle, dialogCardStyle } from './dialog_styles';

export interface ModalShellProps {
  onClose: () => void;
  width: number;
  /** In a window of its own: no backdrop. */
  bare?: boolean;
  /** With `bare`: the card fills the window. */
  fill?: boolean;
  /** Names the dialog on its card (`data-dialog`), for tests and styles. */
  name?: string;
  /** The dialog's view name on its card (`data-view`), as every view carries. */
  view?: string;
  children?: ComponentChildren;
}

/** The tallest a bare card may grow: most of the screen's available height, in CSS pixels. */
export function bareMaxHeight(): number {
  const screen = (globalThis as { screen?: { availHeight?: number } }).screen;
  return screen && typeof screen.availHeight === 'number' ? Math.round(0.92 * screen.availHeight) : 760;
}

export function shellCardStyle(width: number, bare: boolean, fill: boolean): JSX.CSSProperties {
  const card = dialogCardStyle(width);
  if (bare && fill) return { ...card, width: '100%', height: '100vh', maxWidth: 'none', maxHeight: 'none', boxShadow: 'none' };
  if (bare) return { ...card, maxWidth: 'none', maxHeight: bareMaxHeight() };
  return card;
}

export function ModalShell({ onClose, width, bare = false, fill = false, name, view, children }: ModalShellProps) {
  // A press that starts inside the card and ends on the backdrop (selecting
  // text in the note, say) must not close the dialog.
  const pressedOnBackdrop = useRef(false);
  const card = (
    <div data-dialog-card data-dialog={name} data-view={view} style={shellCardStyle(width, bare, fill)}>
      {children}
    </div>
  );
  if (bare) return card;
  return (
    <div
      data-dialog-backdrop
      style={dialogBackdropStyle}
      onMouseDown={(event) => {
        pressedOnBackdrop.current = event.target === event.currentTarget;
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget && pressedOnBackdrop.current) onClose();
        pressedOnBackdrop.current = false;
      }}
    >
      {card}
    </div>
  );
}
