// Czech texts for failed timer commands and task starts. Errors are read by
// shape (name, status, code) so any copy of the API client's error qualifies.
import { fieldOf } from './values';

const problem = 'urn:brix:problem:';
export const problemCodes = {
  conflict: `${problem}conflict`,
  notFound: `${problem}not-found`,
  deviceNotAttached: `${problem}device-not-attached`,
  insufficientScope: `${problem}insufficient-scope`,
  permissionDenied: `${problem}permission-denied`,
  channelDenied: `${problem}channel-denied`,
} as const;

const deniedCodes: readonly string[] = [
  problemCodes.insufficientScope,
  problemCodes.permissionDenied,
  problemCodes.channelDenied,
];

export function errorStatus(error: unknown): number | undefined {
  const status = fieldOf(error, 'status');
  return typeof status === 'number' ? status : undefined;
}

export function errorCode(error: unknown): string | undefined {
  const code = fieldOf(error, 'code');
  return typeof code === 'string' ? code : undefined;
}

export function isBrixError(error: unknown): boolean {
  return fieldOf(error, 'name') === 'BrixError';
}

function messageOf(error: unknown): string {
  if (typeof error === 'string') return error;
  const message = fieldOf(error, 'message');
  return typeof message === 'string' ? message : '';
}

/** The text a view shows for a failed timer command. */
export function commandErrorText(error: unknown): string {
  const code = errorCode(error);
  const status = errorStatus(error);
  if (code === problemCodes.conflict) return 'Není aktivní požadavek, ke kterému by šel čas přidat.';
  if (code === problemCodes.notFound) return 'Položka už ve stopkách není.';
  if (code !== undefined && deniedCodes.includes(code)) return 'Na ovládání stopek nemáš v brixu oprávnění.';
  if (status === 401) return 'Nejsi přihlášený do brixu.';
  if (status === undefined && !isBrixError(error)) return 'brix je nedostupný – akce se neprovedla.';
  return messageOf(error) || 'Akce se nepodařila.';
}

/** The text for a task start that failed. */
export function startErrorText(nodeId: number, error: unknown): string {
  const status = errorStatus(error);
  if (errorCode(error) === problemCodes.notFound || status === 404) {
    return `Úkol T${nodeId} v brixu není, nebo k němu nemáš přístup.`;
  }
  if (status === 400) return 'Tenhle brix spouštění úkolů z Chronodecku ještě neumí – spusť úkol v brixu.';
  return commandErrorText(error);
}
