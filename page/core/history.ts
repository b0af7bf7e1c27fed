// The work-log history of the last two months. Loads may overlap; an answer
// is taken only when no later-started load has already been taken and the
// owner's session has not changed since the load began (a sign-out or a
// different user), so an old answer never replaces a newer history.

import { shiftDate } from './dates';
import { groupHistory } from './timer_model';
import { parseWorkLogItems } from './timer_parse';
import type { HistoryEntry } from './timer_types';
import { fieldOf } from './values';

export const historyDays = 62;
export const historyReloadDelayMs = 1_500;

export interface HistoryLoaderDeps {
  fetchWorkLogs: (from: string, to: string) => Promise<unknown>;
  today: () => string;
  /** Changes whenever answers of earlier requests must no longer be used. */
  epoch: () => number;
  apply: (history: HistoryEntry[]) => void;
  warn: (...args: unknown[]) => void;
}

export interface HistoryLoader {
  load(): Promise<void>;
  /** One load 1.5 s after the last of several calls. */
  scheduleReload(): void;
}

export function createHistoryLoader(deps: HistoryLoaderDeps): HistoryLoader {
  let started = 0;
  let taken = 0;
  let reloadTimer: ReturnType<typeof setTimeout> | null = null;

  const load = async (): Promise<void> => {
    const seq = ++started;
    const epoch = deps.epoch();
    const to = deps.today();
    const from = shiftDate(to, -historyDays);
    try {
      const answer = await deps.fetchWorkLogs(from, to);
      if (epoch !== deps.epoch() || seq < taken) return;
      const items = parseWorkLogItems(fieldOf(answer, 'items'), (reason) => deps.warn(reason));
      taken = seq;
      deps.apply(groupHistory(items));
    } catch (err) {
      deps.warn('Načtení historie z brixu selhalo:', err);
    }
  };

  return {
    load,
    scheduleReload() {
      if (reloadTimer !== null) clearTimeout(reloadTimer);
      reloadTimer = setTimeout(() => {
        reloadTimer = null;
        void load();
      }, historyReloadDelayMs);
    },
  };
}
