// What the rows and the history do beyond owner actions: open a task in brix
// and start a task again from the history.

import { showError, startTask } from '../core/actions';
import { invoke } from '../platform';

/** Hands the task's brix link to the system; open failures are not reported. */
export function openRequest(tno: string): void {
  void invoke('open_request', { tno }).catch(() => undefined);
}

/** Starts a task from the history; a failure shows in the main window's error banner. */
export async function startFromHistory(nodeId: number, solo: boolean): Promise<void> {
  try {
    await startTask(nodeId, solo);
  } catch (err) {
    showError(err instanceof Error ? err.message : 'Úkol se nepodařilo spustit.');
  }
}
