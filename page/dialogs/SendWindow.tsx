// The send window: a fresh send dialog at every opening, or the day calendar
// of one of its rows in its place.
import { useRef, useState } from 'preact/hooks';
import { DayCalendar } from './DayCalendar';
import { fire, useCenteredShow, useOpeningEvent, useWindowClose } from './dialog_window';
import { SendDialog } from './SendDialog';

export const openSendEvent = 'open-send';

interface SendWindowState {
  open: boolean;
  /** Counts openings: each one mounts a fresh dialog. */
  opening: number;
  cal: string | null;
}

export function SendWindow() {
  const [state, setState] = useState<SendWindowState>({ open: false, opening: 0, cal: null });
  const container = useRef<HTMLDivElement>(null);

  useOpeningEvent(openSendEvent, () => setState((was) => ({ open: true, opening: was.opening + 1, cal: null })));
  const close = (): void => {
    setState((was) => ({ ...was, open: false, cal: null }));
    fire('hide_send');
  };
  useWindowClose(close);
  useCenteredShow(container, state.open, state, 'show_send');

  return (
    <div ref={container} data-view="SendWindow" style={{ width: state.open ? 'max-content' : 1 }}>
      {state.open && (
        <div style={{ display: state.cal === null ? 'block' : 'none' }}>
          <SendDialog key={state.opening} bare onClose={close} onCal={(cal) => setState((was) => ({ ...was, cal }))} />
        </div>
      )}
      {state.open && state.cal !== null && (
        <DayCalendar id={state.cal} bare onClose={() => setState((was) => ({ ...was, cal: null }))} />
      )}
    </div>
  );
}
