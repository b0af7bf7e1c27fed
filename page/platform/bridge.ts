// The host's wire: the native side injects `__CHRONODECK_IPC__` into every
// window before the page's scripts run. Outside the desktop program it is absent.

export interface HostIpc {
  /** Sends one command; resolves with the answer or rejects with a plain text. */
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** Set by this module: the native side calls it for every event delivered to this window. */
  onEvent?: (event: string, payload: unknown, raw?: string) => void;
  /**
   * Set by this module: the native side calls it before it maps this hidden
   * window, and maps it once the promise settles (or after a short time limit).
   */
  beforeShow?: (() => Promise<void>) | null;
}

declare global {
  interface Window {
    __CHRONODECK_IPC__?: HostIpc;
  }
}

export function hostIpc(): HostIpc | undefined {
  return typeof window === 'undefined' ? undefined : window.__CHRONODECK_IPC__;
}
