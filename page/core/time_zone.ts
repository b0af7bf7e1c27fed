import { nonEmptyText } from './values';

/** The machine's IANA time-zone name, sent with commands, submissions and presence reports. */
export function localTimeZone(): string {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    const name = nonEmptyText(zone);
    if (name) return name;
  } catch {
    // an engine without time-zone support falls back below
  }
  return 'Europe/Prague';
}
