// Error objects of the server connection: `BrixError` for answers of the brix
// API, `AuthError` for failed sign-ins.
import { fieldOf, isObject, nonEmptyText } from './values';

export class BrixError extends Error {
  readonly status?: number;
  readonly code?: string;
  constructor(message: string, status?: number, code?: string) {
    super(message);
    this.name = 'BrixError';
    if (status !== undefined) this.status = status;
    if (code !== undefined) this.code = code;
  }
}

export class AuthError extends Error {
  readonly code?: string;
  constructor(message: string, code?: string) {
    super(message);
    this.name = 'AuthError';
    if (code !== undefined) this.code = code;
  }
}

/** The API's JSON error body as read. */
export interface ProblemDetails {
  type?: string;
  title?: string;
  detail?: string;
}

export const problemTypes = {
  conflict: 'urn:brix:problem:conflict',
  notFound: 'urn:brix:problem:not-found',
  deviceNotAttached: 'urn:brix:problem:device-not-attached',
  idempotencyInProgress: 'urn:brix:problem:idempotency-in-progress',
  insufficientScope: 'urn:brix:problem:insufficient-scope',
  permissionDenied: 'urn:brix:problem:permission-denied',
  channelDenied: 'urn:brix:problem:channel-denied',
} as const;

export const unauthorizedProblem = 'urn:brix:problem:unauthorized';

/** The `BrixError` of an answer outside 200-299: the problem document's detail or title when there is one. */
export function errorFromResponse(status: number, body: string): BrixError {
  let parsed: unknown = null;
  try {
    parsed = JSON.parse(body);
  } catch {
    parsed = null;
  }
  if (parsed !== null) {
    const problem = isObject(parsed) ? parsed : {};
    const message = nonEmptyText(problem.detail) ?? nonEmptyText(problem.title) ?? `HTTP ${status}`;
    return new BrixError(message, status, nonEmptyText(problem.type));
  }
  if (status === 429) return new BrixError('Příliš mnoho požadavků na brix, zkus to za chvíli.', 429);
  return new BrixError(`brix odpověděl HTTP ${status}.`, status);
}

/** Message of any rejection: an error's message, a text as it is. */
export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}

/** The HTTP status an error carries, if any. */
export function statusOf(error: unknown): number | undefined {
  const status = fieldOf(error, 'status');
  return typeof status === 'number' ? status : undefined;
}
