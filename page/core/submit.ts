// Time submission: one idempotency key for every attempt, so the server can
// recognise a repeat, and retries only where a repeat can help.
import { apiRequest } from './api_client';
import { AuthError, BrixError, problemTypes, statusOf } from './brix_errors';
import type { SubmitEntry } from './brix_api_types';
import { logWarn } from './log';
import { localTimeZone } from './time_zone';

const maxAttempts = 4;

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Worth another attempt: the request never got an answer, or the server was
 * overloaded or failing. A failed or cancelled sign-in is not: a retry would
 * open the browser again.
 */
export function isRetryableSubmitError(error: unknown): boolean {
  if (error instanceof AuthError) return false;
  const status = statusOf(error);
  if (status === undefined) return !(error instanceof BrixError);
  return status >= 500 || status === 429;
}

/** Submits time; resolves with the server's answer ({timer}). */
export async function submitWithRetry(entries: SubmitEntry[]): Promise<unknown> {
  const idempotencyKey = crypto.randomUUID();
  const body = { timeZone: localTimeZone(), entries };
  let lastError: unknown;
  for (let attempt = 1; attempt <= maxAttempts; attempt++) {
    if (attempt > 1) await sleep(1000 * 2 ** (attempt - 2));
    try {
      return await apiRequest('POST', '/api/ext/v1/me/timer/submit', {
        body,
        headers: { 'Idempotency-Key': idempotencyKey },
      });
    } catch (error) {
      lastError = error;
      if (attempt === maxAttempts || !isRetryableSubmitError(error)) break;
      logWarn(`Odeslání času selhalo (pokus ${attempt}), zkouším znovu se stejným klíčem:`, error);
    }
  }
  if (lastError instanceof BrixError && lastError.code === problemTypes.idempotencyInProgress) {
    throw new BrixError(
      'Odeslání se nepodařilo ověřit – zkontroluj v brixu, jestli se čas zapsal.',
      409,
      problemTypes.idempotencyInProgress,
    );
  }
  throw lastError;
}
