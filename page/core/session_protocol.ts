// What the owner and the other windows agree on: the beat of the state, the
// events of a flush of held-back edits and of a time submission, and how long
// a flush may take. Both the session and the owner's module read them, so
// they live apart from either.

export const recomputeIntervalMs = 1_000;
/** How long a quit waits at most for held-back edits to reach the server. */
export const flushWaitMs = 2_000;
/** Asks the owner to send held-back edits now (a window about to quit the program). */
export const flushEditsEvent = 'vx:flush-edits';
/** The owner's answer once those edits have settled. */
export const editsFlushedEvent = 'vx:edits-flushed';
/** Sent by the native side when the user quits from the tray; the owner quits once its edits are sent. */
export const quitRequestedEvent = 'quit-requested';
/** A time submission of these items has ended; their edits count again. */
export const submitEndEvent = 'vx:submit-end';

/** Item ids of a submission as another window sent them; null when they are not a list of ids. */
export function submittedItemIds(value: unknown): number[] | null {
  if (!Array.isArray(value) || value.length > 10_000) return null;
  return value.every((id) => Number.isSafeInteger(id)) ? (value as number[]) : null;
}
