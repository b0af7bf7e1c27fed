// The page's one way to the network: the native `http_request` command.
import { invoke, type PageHost } from '../platform';
import { fieldOf } from './values';

export interface HttpResponse {
  status: number;
  body: string;
}

export type HttpRequest = (
  method: string,
  url: string,
  headers: Record<string, string>,
  body: string | null,
) => Promise<HttpResponse>;

/**
 * HTTP requests through the given host's native side. Each rejects with the
 * native text when no answer arrived; an answer of the wrong shape is refused
 * here so callers can rely on `status` and `body`.
 */
export function httpBridge(invokeHost: PageHost['invoke']): HttpRequest {
  return async (method, url, headers, body) => {
    const answer = await invokeHost('http_request', { method, url, headers, body });
    const status = fieldOf(answer, 'status');
    const text = fieldOf(answer, 'body');
    if (!Number.isInteger(status) || typeof text !== 'string') throw new Error('Neplatná odpověď síťového mostu.');
    return { status: status as number, body: text };
  };
}

/** One HTTP request through this page's native side. */
export const httpRequest: HttpRequest = httpBridge((cmd, args) => invoke(cmd, args));
