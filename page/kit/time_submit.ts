// Sending worked time from a dialog: one submission at a time, the owner's
// pending edits settled first, and a dialog closed meanwhile neither closed
// again (its window may show a newer dialog by then) nor left without a word
// when the submission fails.
import type { SubmitEntry } from '../core/brix_api_types';
import type { TimerSnapshot } from '../core/timer_types';

export const submitFailedText = 'Odeslání selhalo.';

export interface TimeSubmitState {
  sending: boolean;
  error: string | null;
}

export interface TimeSubmitDeps {
  submit(entries: SubmitEntry[]): Promise<{ timer: TimerSnapshot }>;
  applyTimer(timer: TimerSnapshot): void;
  /** The owner settles its held-back edits and holds off edits of these items. */
  beginSubmission(itemIds: number[]): Promise<unknown>;
  endSubmission(itemIds: number[]): void;
  /** The owner's error line, for a failure nobody would see in the closed dialog. */
  showError(message: string): void;
  onChange(state: TimeSubmitState): void;
}

export type Step = (() => void | Promise<void>) | undefined;

export interface TimeSubmitter {
  /** Starts a submission; false (and nothing done) while one is still running. */
  run(entries: SubmitEntry[], afterSuccess?: Step, close?: Step): boolean;
  /** The dialog went away: later outcomes no longer touch it. */
  detach(): void;
  state(): TimeSubmitState;
}

function failureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : submitFailedText;
}

export function createTimeSubmitter(deps: TimeSubmitDeps): TimeSubmitter {
  let state: TimeSubmitState = { sending: false, error: null };
  // Set before anything asynchronous, so a second click or Enter in the same
  // task is refused even before the view has re-rendered.
  let inFlight = false;
  let attached = true;

  const set = (next: TimeSubmitState): void => {
    state = next;
    if (attached) deps.onChange(state);
  };

  const submitAll = async (entries: SubmitEntry[]): Promise<void> => {
    const itemIds = entries.map((entry) => entry.itemId);
    await deps.beginSubmission(itemIds);
    try {
      const answer = await deps.submit(entries);
      deps.applyTimer(answer.timer);
    } finally {
      deps.endSubmission(itemIds);
    }
  };

  const perform = async (entries: SubmitEntry[], afterSuccess: Step, close: Step): Promise<void> => {
    try {
      if (entries.length > 0) await submitAll(entries);
      await afterSuccess?.();
    } catch (error) {
      inFlight = false;
      const message = failureText(error);
      if (attached) set({ sending: false, error: message });
      else deps.showError(message);
      return;
    }
    inFlight = false;
    set({ ...state, sending: false });
    if (attached) await close?.();
  };

  return {
    run(entries, afterSuccess, close) {
      if (inFlight) return false;
      inFlight = true;
      set({ sending: true, error: null });
      void perform(entries, afterSuccess, close);
      return true;
    },
    detach() {
      attached = false;
    },
    state: () => state,
  };
}
