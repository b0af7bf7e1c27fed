/** The machine's IANA time-zone name, sent with commands, submissions and presence reports. */
export function localTimeZone(): string {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    if (typeof zone === 'string' && zone !== '') return zone;
  } catch {
    // an engine without time-zone support falls back below
  }
  return 'Europe/Prague';
}
