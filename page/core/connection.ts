// The server connection in one import. Importing it does nothing: the page's
// entry calls `startConnection` once, which puts this window's sign-in and API
// client under the named calls "auth.*", "brix.request" and "brix.submit".
import { apiRequest, type ApiRequestOptions } from './api_client';
import { startSignIn, type SignInDeps } from './auth';
import type { SubmitEntry } from './brix_api_types';
import { registerOwnerCall } from './owner_calls';
import { submitWithRetry } from './submit';

/** Puts this window's API client under "brix.request" and its time submission under "brix.submit". */
export function registerApiCalls(): void {
  registerOwnerCall('brix.request', (method: string, path: string, options?: ApiRequestOptions) =>
    apiRequest(method, path, options),
  );
  registerOwnerCall('brix.submit', (entries: SubmitEntry[]) => submitWithRetry(entries));
}

/**
 * Registers this window's named calls of the API client and the sign-in (at
 * once, before the first await) and follows the other windows' sign-ins.
 */
export async function startConnection(signInDeps?: SignInDeps): Promise<void> {
  registerApiCalls();
  await startSignIn(signInDeps);
}
