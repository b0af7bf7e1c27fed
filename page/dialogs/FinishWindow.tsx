// The finish window: the finish dialog of the row another window asked for,
// or that row's day calendar in its place.
import { useRef, useState } from 'preact/hooks';
import { fieldOf, nonEmptyText } from '../core/values';
import { DayCalendar } from './DayCalendar';
import { fire, useCenteredShow, useOpeningEvent, useWindowClose } from './dialog_window';
import { FinishDialog } from './FinishDialog';

export const openFinishEvent = 'open-finish';

interface FinishWindowState {
  id: string | null;
  cal: string | null;
}

const closed: FinishWindowState = { id: null, cal: null };

/**
 * An opening for the row the window shows, without a calendar, changes
 * nothing. The window may have been hidden without this view closing it (a
 * hide before its first frame, say): then the same row shows it again, with
 * the dialog kept, as every opening of the send and add windows shows theirs.
 */
export function openFinish(was: FinishWindowState, id: string, windowShown: boolean): FinishWindowState {
  return windowShown && was.id === id && was.cal === null ? was : { id, cal: null };
}

export function FinishWindow() {
  const [state, setState] = useState<FinishWindowState>(closed);
  const container = useRef<HTMLDivElement>(null);

  useOpeningEvent<{ id?: unknown }>(openFinishEvent, (payload) => {
    const id = nonEmptyText(fieldOf(payload, 'id'));
    if (id) setState((was) => openFinish(was, id, !document.hidden));
  });
  const close = (): void => {
    setState(closed);
    fire('hide_finish');
  };
  useWindowClose(close);
  useCenteredShow(container, state.id !== null, state, 'show_finish');

  return (
    <div ref={container} data-view="FinishWindow" style={{ width: state.id !== null ? 'max-content' : 1 }}>
      {state.id !== null && (
        <div style={{ display: state.cal === null ? 'block' : 'none' }}>
          <FinishDialog key={state.id} id={state.id} bare onClose={close} onCal={(cal) => setState((was) => ({ ...was, cal }))} />
        </div>
      )}
      {state.cal !== null && <DayCalendar id={state.cal} bare onClose={() => setState((was) => ({ ...was, cal: null }))} />}
    </div>
  );
}
