// The resolution cards' arithmetic and when each card is shown.

import { awayTotal, idleTotal, isStopped, pauseTotal } from '../core/selectors';
import type { ViewState } from '../core/view_state';

/** A card's amount: the slider position (whole percent) of its total, in whole seconds. */
export function cardAmount(position: number, total: number): number {
  return Math.round((position / 100) * total);
}

export interface CardsShown {
  snooze: boolean;
  pause: boolean;
  idle: boolean;
  away: boolean;
}

/**
 * Which cards the main window shows. A kind whose days the user deleted keeps
 * its card while the server still holds that time, so it can still be resolved.
 */
export function cardsShown(s: ViewState): CardsShown {
  const stopped = isStopped(s);
  // `unresolved` may be missing from a state sent by an older owner.
  const unresolved = s.unresolved ?? { idle: false, away: false, pause: false };
  return {
    snooze: stopped,
    pause: stopped || pauseTotal(s) > 0 || unresolved.pause,
    idle: idleTotal(s) > 0 || unresolved.idle,
    away: awayTotal(s) > 0 || unresolved.away,
  };
}

/** `PauseCard` can add its time only with an active row to add it to and time to add. */
export function pauseAddDisabled(pause: number, canAdd: boolean): boolean {
  return pause <= 0 || !canAdd;
}
