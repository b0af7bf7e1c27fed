// The update operations of the page over the native update facility: one
// check for the signed-in user, the check as the views use it (never on the
// beta channel, never failing), and the install with its restart. Everything
// outside comes in as dependencies, so the flow runs in tests without a host.
import { fieldOf } from './values';

/** A check's answer: the facility's handle of the offered version. */
export interface UpdateHandle {
  rid: number;
  version: string;
  currentVersion?: string;
  date?: string;
  body?: string;
  rawJson?: unknown;
}

/** What the views hold: the offered version and how to install it. */
export interface KnownUpdate {
  version: string;
  /** Installs and restarts; an abort of `signal` (the user dismissed the running update) stops it. */
  apply: (signal?: AbortSignal) => Promise<void>;
}

export const updateCheckIntervalMs = 3_600_000;
export const updateCheckTimeoutMs = 15_000;

export interface UpdateDeps {
  invoke: (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;
  /** An access token without user interaction, or null. */
  trySilent: () => Promise<string | null>;
  isBeta: boolean;
  /** Sends the owner's held-back edits before the program goes away. */
  flushPendingEdits: () => Promise<unknown>;
  logWarn: (...args: unknown[]) => void;
}

export interface Updater {
  fetchUpdate(): Promise<UpdateHandle | null>;
  checkForUpdate(): Promise<KnownUpdate | null>;
  /**
   * Checks again, downloads and installs, restarts. An abort of `signal` closes
   * the handle: a running download stops, nothing is installed after it, and
   * the program does not restart.
   */
  installUpdate(handle: UpdateHandle, signal?: AbortSignal): Promise<void>;
}

function readHandle(value: unknown): UpdateHandle | null {
  if (value === null || value === undefined) return null;
  if (typeof fieldOf(value, 'rid') !== 'number' || typeof fieldOf(value, 'version') !== 'string') {
    throw new Error('the update facility answered no update handle');
  }
  return value as UpdateHandle;
}

export function createUpdater(deps: UpdateDeps): Updater {
  const updater: Updater = {
    async fetchUpdate() {
      const token = await deps.trySilent();
      if (!token) return null;
      const answer = await deps.invoke('plugin:updater|check', {
        headers: [['Authorization', `Bearer ${token}`]],
        timeout: updateCheckTimeoutMs,
      });
      return readHandle(answer);
    },

    async checkForUpdate() {
      if (deps.isBeta) return null;
      try {
        const handle = await updater.fetchUpdate();
        if (!handle) return null;
        return { version: handle.version, apply: (signal) => updater.installUpdate(handle, signal) };
      } catch (err) {
        deps.logWarn('Kontrola aktualizací selhala:', err);
        return null;
      }
    },

    async installUpdate(handle, signal) {
      let chosen = handle;
      try {
        chosen = (await updater.fetchUpdate()) ?? handle;
      } catch (err) {
        deps.logWarn('Opětovná kontrola aktualizace před stažením selhala:', err);
      }
      if (signal?.aborted) return;
      const close = () => void deps.invoke('plugin:resources|close', { rid: chosen.rid }).catch(() => undefined);
      signal?.addEventListener('abort', close, { once: true });
      try {
        await deps.invoke('plugin:updater|download_and_install', { rid: chosen.rid });
      } finally {
        signal?.removeEventListener('abort', close);
      }
      // Dismissed once the package was in place: the new version starts next time.
      if (signal?.aborted) return;
      // As quitting does: edits still held back reach the server before the program goes.
      await deps.flushPendingEdits();
      await deps.invoke('plugin:process|restart');
    },
  };
  return updater;
}
