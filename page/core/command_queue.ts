// Timer commands leave one at a time, in issue order, so the server applies
// them as the user issued them. Dragged edits are held back per key (row and
// kind) until 400 ms after the last edit of any key, then sent in the order
// in which each key was last updated.

export const optimisticQuietMs = 400;

export interface CommandQueueDeps<C> {
  /** Sends one command and handles its outcome; must not reject. */
  run: (command: C) => Promise<void>;
  /** After each command, success or not. */
  settled: () => void;
  quietMs?: number;
}

export interface CommandQueue<C> {
  /** Runs the command after every earlier one; settles when its handling is done, never rejects. */
  enqueue(command: C): Promise<void>;
  /** Replaces the key's held-back command (moving the key to the end) and restarts the quiet period. */
  hold(key: string, command: C): void;
  /** Sends every held-back command now, in key order. */
  flush(): void;
  /** Throws the held-back commands away unsent. */
  dropHeld(): void;
  /** Throws away unsent the held-back commands whose key `drop` picks; the others keep waiting. */
  dropHeldWhere(drop: (key: string) => boolean): void;
  /** True when nothing is on the way and nothing is held back. */
  idle(): boolean;
  /** Flushes, then waits until everything has settled or `timeoutMs` has passed; true when it settled. */
  drain(timeoutMs: number): Promise<boolean>;
}

export function createCommandQueue<C>(deps: CommandQueueDeps<C>): CommandQueue<C> {
  const quietMs = deps.quietMs ?? optimisticQuietMs;
  let tail: Promise<void> = Promise.resolve();
  let unfinished = 0;
  const held = new Map<string, C>();
  let quietTimer: ReturnType<typeof setTimeout> | null = null;

  const cancelQuiet = (): void => {
    if (quietTimer !== null) clearTimeout(quietTimer);
    quietTimer = null;
  };

  const enqueue = (command: C): Promise<void> => {
    unfinished += 1;
    const done = tail.then(async () => {
      try {
        await deps.run(command);
      } catch (err) {
        console.error('timer command handler failed', err);
      } finally {
        unfinished -= 1;
        deps.settled();
      }
    });
    tail = done;
    return done;
  };

  const flush = (): void => {
    cancelQuiet();
    const commands = [...held.values()];
    held.clear();
    for (const command of commands) void enqueue(command);
  };

  return {
    enqueue,
    hold(key, command) {
      held.delete(key);
      held.set(key, command);
      cancelQuiet();
      quietTimer = setTimeout(flush, quietMs);
    },
    flush,
    dropHeld() {
      cancelQuiet();
      held.clear();
    },
    dropHeldWhere(drop) {
      for (const key of [...held.keys()]) if (drop(key)) held.delete(key);
      if (held.size === 0) cancelQuiet();
    },
    idle: () => unfinished === 0 && held.size === 0,
    async drain(timeoutMs) {
      flush();
      if (unfinished === 0) return true;
      let timer: ReturnType<typeof setTimeout> | undefined;
      const timedOut = new Promise<false>((resolve) => {
        timer = setTimeout(() => resolve(false), timeoutMs);
      });
      // Commands enqueued while waiting extend the chain; wait for its end.
      const settledAll = (async () => {
        while (unfinished > 0) await tail;
        return true as const;
      })();
      const result = await Promise.race([settledAll, timedOut]);
      clearTimeout(timer);
      return result;
    },
  };
}
