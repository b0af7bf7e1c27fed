// The timer's state in one word, as the panel, the snooze card and the main window show it.
import { hasActive } from '../core/selectors';
import type { ViewState } from '../core/view_state';

export interface TimerStatus {
  /** No row is active. */
  noActive: boolean;
  /** The timer is paused, or no row is active. */
  paused: boolean;
  pauseDisabled: boolean;
  label: string;
  color: string;
}

export function timerStatus(state: Pick<ViewState, 'requests' | 'paused'>): TimerStatus {
  const noActive = !hasActive(state);
  const paused = state.paused || noActive;
  const label = noActive ? 'Žádný aktivní požadavek' : paused ? 'Pozastaveno' : 'Loguje se';
  return { noActive, paused, pauseDisabled: noActive, label, color: paused ? 'var(--danger)' : 'var(--accent)' };
}
