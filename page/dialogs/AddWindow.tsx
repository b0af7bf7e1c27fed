// The add window: a fresh add dialog filling the window at every opening. Its
// size and place come from the window table; it opens as an ordinary window.
import { useEffect, useState } from 'preact/hooks';
import { auth } from '../core/auth';
import { AddDialog } from './AddDialog';
import { fire, useOpeningEvent, useWindowClose } from './dialog_window';

export const openAddEvent = 'open-add';

export function AddWindow() {
  const [state, setState] = useState({ open: false, opening: 0 });

  useOpeningEvent(openAddEvent, () => setState((was) => ({ open: true, opening: was.opening + 1 })));
  const close = (): void => {
    setState((was) => ({ ...was, open: false }));
    // A browser sign-in the dialog started is no longer awaited.
    void auth.cancel().catch(() => undefined);
    fire('hide_add');
  };
  useWindowClose(close);
  useEffect(() => {
    if (state.open) fire('show_add');
  }, [state]);

  return (
    <div data-view="AddWindow" style={{ width: '100vw', height: '100vh' }}>
      {state.open && <AddDialog key={state.opening} bare onClose={close} />}
    </div>
  );
}
