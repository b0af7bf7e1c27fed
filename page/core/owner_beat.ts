// The owner's once-a-second beat (its recompute, see recompute_beat.ts), for
// what must look again each second although the state may stay the same (a
// snooze running out). Going with the beat, such a check wakes the page at no
// moment of its own.
const listeners = new Set<() => void>();

/** Runs `callback` after each of the owner's recomputes on the beat; returns the stop function. */
export function onOwnerBeat(callback: () => void): () => void {
  listeners.add(callback);
  return () => void listeners.delete(callback);
}

/** The owner's session calls this after each beat's recompute. */
export function ownerBeat(): void {
  for (const callback of [...listeners]) {
    try {
      callback();
    } catch (err) {
      console.error('owner beat listener failed', err);
    }
  }
}
