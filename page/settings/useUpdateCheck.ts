// The update offer of one view: checked at mount and, with an interval, again
// and again; applied once at a time; dismissed until a later check finds it.
// Dismissing a running update stops it: a slow or stuck download must never
// hold the offer (and the prompt above other windows) with no way out.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { logError } from '../core/log';
import { checkForUpdate, type KnownUpdate } from '../core/update';

export interface UpdateCheck {
  update: KnownUpdate | null;
  busy: boolean;
  error: string | null;
  apply: () => void;
  dismiss: () => void;
}

export function failureText(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** The hook over any check (tests give their own). */
export function useUpdateCheckWith(check: () => Promise<KnownUpdate | null>, intervalMs?: number): UpdateCheck {
  const [update, setUpdate] = useState<KnownUpdate | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const latest = useRef({ update, busy });
  latest.current = { update, busy };
  const attemptRef = useRef<AbortController | null>(null);

  useEffect(() => {
    let mounted = true;
    void check().then((found) => {
      if (mounted) setUpdate(found);
    });
    // A later check that finds nothing keeps the offer already made.
    const timer = intervalMs
      ? setInterval(() => {
          void check().then((found) => {
            if (mounted && found) setUpdate(found);
          });
        }, intervalMs)
      : null;
    return () => {
      mounted = false;
      if (timer) clearInterval(timer);
    };
  }, [intervalMs]);

  const apply = useCallback(() => {
    const { update: offered, busy: running } = latest.current;
    if (!offered || running) return;
    latest.current = { update: offered, busy: true };
    const attempt = new AbortController();
    attemptRef.current = attempt;
    setError(null);
    setBusy(true);
    // On success the program restarts, so busy stays set.
    offered.apply(attempt.signal).catch((err: unknown) => {
      // A dismissed attempt ends quietly: the user stopped it.
      if (attempt.signal.aborted) return;
      logError('Aktualizace selhala:', err);
      setError(failureText(err));
      setBusy(false);
    });
  }, []);

  const dismiss = useCallback(() => {
    attemptRef.current?.abort();
    attemptRef.current = null;
    latest.current = { update: null, busy: false };
    setUpdate(null);
    setError(null);
    setBusy(false);
  }, []);

  return { update, busy, error, apply, dismiss };
}

/** The update offer of the calling view; `intervalMs` repeats the check. */
export function useUpdateCheck(intervalMs?: number): UpdateCheck {
  return useUpdateCheckWith(checkForUpdate, intervalMs);
}
