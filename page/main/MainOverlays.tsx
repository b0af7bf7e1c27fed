// The dialogs the main window shows inside itself (send, finish, the day
// calendar, each over the window with a dimmed backdrop; a calendar opened from
// a dialog lies above it) and the distribution bar of its summary.
import type { ViewState } from '../core/view_state';
import { DayCalendar } from '../dialogs/DayCalendar';
import { DistributionBar } from '../dialogs/DistributionBar';
import { FinishDialog } from '../dialogs/FinishDialog';
import { SendDialog } from '../dialogs/SendDialog';

export interface MainOverlayState {
  send: boolean;
  finishRow: string | null;
  calendarRow: string | null;
}

type Update = (update: (o: MainOverlayState) => MainOverlayState) => void;

function Distribution({ s, total }: { s: ViewState; total: number }) {
  return (
    <div style={{ marginBottom: 4 }}>
      <DistributionBar s={s} total={total} />
    </div>
  );
}

function Dialogs({ state, setState }: { state: MainOverlayState; setState: Update }) {
  const openCalendar = (id: string) => setState((o) => ({ ...o, calendarRow: id }));
  return (
    <>
      {state.send && <SendDialog onClose={() => setState((o) => ({ ...o, send: false }))} onCal={openCalendar} />}
      {state.finishRow !== null && (
        <FinishDialog id={state.finishRow} onClose={() => setState((o) => ({ ...o, finishRow: null }))} onCal={openCalendar} />
      )}
      {state.calendarRow !== null && (
        <DayCalendar id={state.calendarRow} onClose={() => setState((o) => ({ ...o, calendarRow: null }))} />
      )}
    </>
  );
}

export const MainOverlays = { Distribution, Dialogs };
