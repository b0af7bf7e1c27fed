// Checks of the browser's redirect back to the loopback listener.
import { AuthError } from './brix_errors';
import { stripTrailingSlashes } from './build_settings';

/**
 * Form-decoded parameters between the target's first "?" and the next "?" (or
 * the end); a repeated name keeps its first value.
 */
function redirectParams(target: string): Map<string, string> {
  const params = new Map<string, string>();
  const start = target.indexOf('?');
  if (start < 0) return params;
  const end = target.indexOf('?', start + 1);
  for (const [name, value] of new URLSearchParams(target.slice(start + 1, end < 0 ? undefined : end))) {
    if (!params.has(name)) params.set(name, value);
  }
  return params;
}

/**
 * Checks the redirect's request target and gives the authorization code.
 * Order: error, state, issuer, code; each failure is an `AuthError`.
 * A missing state fails like a wrong one.
 */
export function checkRedirect(target: string, expectedState: string, expectedIssuer: string): string {
  const params = redirectParams(target);
  const error = params.get('error');
  if (error !== undefined) {
    const description = params.get('error_description');
    throw new AuthError(`brix odmítl přihlášení: ${description || error}`, error);
  }
  const state = params.get('state');
  if (state === undefined || expectedState === '' || state !== expectedState) {
    throw new AuthError('Neplatný state v OAuth odpovědi.');
  }
  const iss = params.get('iss');
  if (iss !== undefined && stripTrailingSlashes(iss) !== expectedIssuer) {
    throw new AuthError(`Neočekávaný vydavatel přihlášení: ${iss}`);
  }
  const code = params.get('code');
  if (!code) throw new AuthError('brix nevrátil autorizační kód.');
  return code;
}
