// The update offer of one view: checked at mount and, with an interval, again
// and again; applied once at a time; dismissed until a later check finds it.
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
    setError(null);
    setBusy(true);
    // On success the program restarts, so busy stays set.
    offered.apply().catch((err: unknown) => {
      logError('Aktualizace selhala:', err);
      setError(failureText(err));
      setBusy(false);
    });
  }, []);

  const dismiss = useCallback(() => {
    setUpdate(null);
    setError(null);
  }, []);

  return { update, busy, error, apply, dismiss };
}

/** The update offer of the calling view; `intervalMs` repeats the check. */
export function useUpdateCheck(intervalMs?: number): UpdateCheck {
  return useUpdateCheckWith(checkForUpdate, intervalMs);
}
