// Requests to the brix REST API: access token from the sign-in, one retry with
// a new token after a 401, every answer outside 200-299 as a `BrixError`.
import { auth } from './auth';
import { BrixError, errorFromResponse, unauthorizedProblem } from './brix_errors';
import { baseUrl, userAgent } from './build_settings';
import { httpRequest, type HttpResponse } from './http_bridge';

export interface ApiRequestOptions {
  /** Take the token only from the cache or a silent refresh; never open the browser. */
  silent?: boolean;
  /** Any JSON value; absent means no body. */
  body?: unknown;
  /** Extra headers; they may replace the standard ones. */
  headers?: Record<string, string>;
}

/** One request with the given token; a rejection of the native request passes through. */
export async function rawApiRequest(
  method: string,
  path: string,
  token: string,
  options: ApiRequestOptions = {},
): Promise<HttpResponse> {
  const headers: Record<string, string> = {
    Authorization: `Bearer ${token}`,
    'User-Agent': await userAgent(),
    Accept: 'application/json',
    ...(options.headers ?? {}),
  };
  const hasBody = options.body !== undefined;
  if (hasBody) headers['Content-Type'] = 'application/json';
  return httpRequest(method, `${baseUrl}${path}`, headers, hasBody ? JSON.stringify(options.body) : null);
}

/**
 * A request to the API. Resolves with the parsed JSON answer, or undefined for
 * an empty body; rejects with a `BrixError` for answers outside 200-299.
 */
export async function apiRequest<T = unknown>(
  method: string,
  path: string,
  options: ApiRequestOptions = {},
): Promise<T | undefined> {
  const token = options.silent ? await auth.trySilent() : await auth.ensureToken();
  if (!token) throw new BrixError('Nejsi přihlášený do brixu.', 401, unauthorizedProblem);
  let answer = await rawApiRequest(method, path, token, options);
  if (answer.status === 401) {
    const renewed = options.silent ? await auth.refreshSilent() : await auth.forceRefresh();
    if (!renewed) throw errorFromResponse(answer.status, answer.body);
    answer = await rawApiRequest(method, path, renewed, options);
  }
  if (answer.status < 200 || answer.status > 299) throw errorFromResponse(answer.status, answer.body);
  if (answer.body === '') return undefined;
  return JSON.parse(answer.body) as T;
}
