// The page's one way to the network: the native `http_request` command.
import { invoke } from '../platform';

export interface HttpResponse {
  status: number;
  body: string;
}

/**
 * One HTTP request through the native side. Rejects with the native text when
 * no answer arrived; an answer of the wrong shape is refused here so callers
 * can rely on `status` and `body`.
 */
export async function httpRequest(
  method: string,
  url: string,
  headers: Record<string, string>,
  body: string | null,
): Promise<HttpResponse> {
  const answer = await invoke<unknown>('http_request', { method, url, headers, body });
  const o = answer as { status?: unknown; body?: unknown } | null;
  if (typeof o !== 'object' || o === null || !Number.isInteger(o.status) || typeof o.body !== 'string') {
    throw new Error('Neplatná odpověď síťového mostu.');
  }
  return { status: o.status as number, body: o.body };
}
