// The dialogs the main window shows inside itself (send, finish, the day
// calendar) and the distribution bar of its summary.
import type { ViewState } from '../core/view_state';

export interface MainOverlayState {
  send: boolean;
  finishRow: string | null;
  calendarRow: string | null;
}

function Distribution(_props: { s: ViewState; total: number }) {
  return null;
}

function Dialogs(_props: { state: MainOverlayState; setState: (update: (o: MainOverlayState) => MainOverlayState) => void }) {
  return null;
}

export const MainOverlays = { Distribution, Dialogs };
