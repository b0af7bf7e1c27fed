// Problem documents (application/problem+json) in the form brix answers them.
import { STATUS_CODES } from 'node:http';

export const problemTypes = {
  unauthorized: 'urn:brix:problem:unauthorized',
  conflict: 'urn:brix:problem:conflict',
  notFound: 'urn:brix:problem:not-found',
  deviceNotAttached: 'urn:brix:problem:device-not-attached',
  idempotencyInProgress: 'urn:brix:problem:idempotency-in-progress',
  insufficientScope: 'urn:brix:problem:insufficient-scope',
  permissionDenied: 'urn:brix:problem:permission-denied',
  channelDenied: 'urn:brix:problem:channel-denied',
};

// Status and title that go with each type when a caller names only the type.
const typeDefaults = {
  [problemTypes.unauthorized]: [401, 'Unauthorized'],
  [problemTypes.conflict]: [409, 'Conflict'],
  [problemTypes.notFound]: [404, 'Not found'],
  [problemTypes.deviceNotAttached]: [409, 'Device not attached'],
  [problemTypes.idempotencyInProgress]: [409, 'Request with this Idempotency-Key is still in progress'],
  [problemTypes.insufficientScope]: [403, 'Insufficient scope'],
  [problemTypes.permissionDenied]: [403, 'Permission denied'],
  [problemTypes.channelDenied]: [403, 'Channel denied'],
};

export function defaultStatusOf(type) {
  return typeDefaults[type]?.[0];
}

/**
 * Builds a problem response. Without a type the document says "about:blank"
 * and its title is the status' reason phrase, as the problem-details format
 * prescribes for plain HTTP errors.
 */
export function problem({ type, status, title, detail, headers } = {}) {
  const known = type ? typeDefaults[type] : undefined;
  const code = status ?? known?.[0] ?? 500;
  const doc = {
    type: type ?? 'about:blank',
    title: title ?? known?.[1] ?? STATUS_CODES[code] ?? `HTTP ${code}`,
    status: code,
  };
  if (detail !== undefined && detail !== null) doc.detail = detail;
  return {
    status: code,
    headers: { 'Content-Type': 'application/problem+json', ...headers },
    body: JSON.stringify(doc),
  };
}

export const badRequest = (detail) => problem({ status: 400, detail });
export const notFoundItem = (detail) => problem({ type: problemTypes.notFound, detail });
export const conflict = (detail) => problem({ type: problemTypes.conflict, detail });

/** Thrown by validators deep inside a handler; the dispatcher answers with it. */
export class ProblemError extends Error {
  constructor(response) {
    super(response.body);
    this.response = response;
  }
}

export function fail(response) {
  throw new ProblemError(response);
}
