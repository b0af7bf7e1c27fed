// The window menu's commands that can fail or must wait.

import { flushPendingEdits } from '../core/session';
import { invoke } from '../platform';

/**
 * Ends the program like the tray's quit: edits still held back for their quiet
 * period are sent first (with a bounded wait), so a drag finished just before
 * quitting is not lost.
 */
export async function quitFromMenu(): Promise<void> {
  await flushPendingEdits().catch(() => false);
  await invoke('quit_app');
}

/** Opens the log file; answers the toast text of a failure, or null. */
export async function openLogFromMenu(): Promise<string | null> {
  try {
    await invoke('open_log');
    return null;
  } catch (err) {
    // The native command rejects with a plain text: shown as the generic message.
    return err instanceof Error ? err.message : 'Log se nepodařilo otevřít.';
  }
}

/** The application version as the program reports it; empty when it cannot tell. */
export async function appVersion(): Promise<string> {
  try {
    const version = await invoke<unknown>('plugin:app|version');
    return typeof version === 'string' ? version : '';
  } catch {
    return '';
  }
}
