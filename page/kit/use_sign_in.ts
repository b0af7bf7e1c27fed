// Sign-in from a view: whether the user is signed in, and a login that opens
// the browser sign-in and then reconnects the live connection.
import { useCallback, useRef, useState } from 'preact/hooks';
import { auth } from '../core/auth';
import { requestReconnect } from '../core/session';
import { useViewState } from '../core/store';
import type { ConnectionState } from '../core/view_state';
import { insideFramework } from '../platform';

export interface SignInHook {
  /** Null while the connection is still being made. */
  loggedIn: boolean | null;
  busy: boolean;
  error: string | null;
  login: () => Promise<boolean>;
}

/** Signed in as far as a view can tell: true outside the program or without sign-in configured. */
export function signedInFrom(connection: ConnectionState, inside: boolean, configured: boolean): boolean | null {
  if (!inside || !configured) return true;
  if (connection === 'connecting') return null;
  return connection !== 'signedOut';
}

export interface SignInDeps {
  ensureAuthenticated: () => Promise<unknown>;
  reconnect: () => void;
}

const defaultDeps: SignInDeps = {
  ensureAuthenticated: () => auth.ensureAuthenticated(),
  reconnect: requestReconnect,
};

export function useSignIn(deps: SignInDeps = defaultDeps): SignInHook {
  const { connection } = useViewState();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // The state value seen by a second click in the same frame is still stale.
  const running = useRef(false);

  const login = useCallback(async (): Promise<boolean> => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      await deps.ensureAuthenticated();
      deps.reconnect();
      return true;
    } catch (err) {
      setError(err instanceof Error ? err.message : 'Přihlášení selhalo.');
      return false;
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, [deps]);

  return { loggedIn: signedInFrom(connection, insideFramework, auth.isConfigured()), busy, error, login };
}
