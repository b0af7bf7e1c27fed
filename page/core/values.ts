// Shape checks for values that come from outside the page (server answers,
// stored state, native answers, events of other windows), shared by every
// reader of such values.

/** A plain JSON object: not null, not an array. */
export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The named field of an object; undefined for anything that is not one. */
export function fieldOf(value: unknown, name: string): unknown {
  return isObject(value) ? value[name] : undefined;
}

/** The value when it is a string with at least one character; otherwise undefined. */
export function nonEmptyText(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** The value trimmed, when it is a string with more than blanks in it; otherwise undefined. */
export function trimmedText(value: unknown): string | undefined {
  return typeof value === 'string' ? nonEmptyText(value.trim()) : undefined;
}
