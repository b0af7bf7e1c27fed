// The action functions views call. In the owner window an action runs at
// once; in every other window it travels to the owner as `vx:action`.

import { commandBody } from './brix_api';
import type { TimerCommand as ApiTimerCommand } from './brix_api_types';
import { startErrorText } from './command_errors';
import { logWarn } from './log';
import { ownerCall } from './owner_calls';
import { emitEvent, viewStore } from './store';
import { parseTimerSnapshot } from './timer_parse';
import type { DayMap, TimerSnapshot } from './timer_types';
import { actionEvent } from './view_state';

export type ActionRunner = (name: string, args: Record<string, unknown>) => void;

let ownerRunner: ActionRunner | null = null;

/** The owner's session hands its action table over here. */
export function setOwnerActionRunner(runner: ActionRunner | null): void {
  ownerRunner = runner;
}

/** Runs the named action in the owner, or forwards it there from a mirror. */
export function dispatchAction(name: string, args: Record<string, unknown> = {}): void {
  if (viewStore.role() === 'owner') {
    ownerRunner?.(name, args);
    return;
  }
  emitEvent(actionEvent, { name, args }).catch((err: unknown) => logWarn(`Akce ${name} se k stopkám nedostala:`, err));
}

export const togglePause = (): void => dispatchAction('togglePause');
export const snooze = (minutes: number): void => dispatchAction('snooze', { minutes });
export const pauseRow = (id: string): void => dispatchAction('pauseRow', { id });
export const resumeRow = (id: string): void => dispatchAction('resumeRow', { id });
export const equalizeDays = (id: string): void => dispatchAction('equalizeDays', { id });
export const soloRow = (id: string): void => dispatchAction('soloRow', { id });
export const setAbsolute = (id: string, seconds: number): void => dispatchAction('setAbsolute', { id, seconds });
export const redistribute = (id: string, share: number): void => dispatchAction('redistribute', { id, share });
export const redistributePair = (idA: string, idB: string, heldA: number, heldB: number): void =>
  dispatchAction('redistributePair', { idA, idB, heldA, heldB });
export const toggleDay = (id: string, date: string): void => dispatchAction('toggleDay', { id, date });
export const adjustDayWeight = (id: string, date: string, delta: number): void =>
  dispatchAction('adjustDayWeight', { id, date, delta });
export const applyIdle = (amount?: number): void => dispatchAction('applyIdle', { amount });
export const applyAway = (amount?: number): void => dispatchAction('applyAway', { amount });
export const applyPause = (amount?: number): void => dispatchAction('applyPause', { amount });
export const dismissIdle = (): void => dispatchAction('dismissIdle');
export const dismissAway = (): void => dispatchAction('dismissAway');
export const dismissPause = (): void => dispatchAction('dismissPause');
export const clearError = (): void => dispatchAction('clearError');
export const commitIdleDays = (days: DayMap): void => dispatchAction('commitIdleDays', { days });
export const commitAwayDays = (days: DayMap): void => dispatchAction('commitAwayDays', { days });
export const commitPauseDays = (days: DayMap): void => dispatchAction('commitPauseDays', { days });
export const removeByTno = (tno: string): void => dispatchAction('removeByTno', { tno });
export const showError = (message: string): void => dispatchAction('showError', { message });
export const applyTimer = (timer: TimerSnapshot): void => dispatchAction('applyTimer', { timer });

/** The raw command request: its answer is read here, so an unreadable answer is not taken for a failure. */
export function sendTimerCommand(command: { command: string } & Record<string, unknown>): Promise<unknown> {
  return ownerCall('brix.request', 'POST', '/api/ext/v1/me/timer/commands', {
    body: commandBody(command as unknown as ApiTimerCommand),
  });
}

/**
 * Starts a task from the calling window, beside the owner's queue, and hands
 * the new timer to the owner. Rejects with the text the view shows.
 */
export async function startTask(nodeId: number, solo: boolean): Promise<void> {
  let answer: unknown;
  try {
    answer = await sendTimerCommand({ command: 'start', nodeId, solo });
  } catch (err) {
    logWarn(`Spuštění úkolu T${nodeId} selhalo:`, err);
    throw new Error(startErrorText(nodeId, err));
  }
  try {
    applyTimer(parseTimerSnapshot(answer));
  } catch (err) {
    // The task did start; the live timer event brings the new state.
    logWarn(`Odpověď na spuštění úkolu T${nodeId} nešla přečíst:`, err);
  }
}
