// Which window this copy of the page serves, and whether it owns the timer state.

/** "owner" holds the live timer state; "mirror" follows the owner's broadcasts. */
export type WindowRole = 'owner' | 'mirror';

/** The `win` parameter of a page address's query, or null when it has none. */
export function labelFromQuery(search: string): string | null {
  return new URLSearchParams(search).get('win');
}

/** This page's window label, read once when the page starts. */
export const windowLabel: string | null =
  typeof location === 'undefined' ? null : labelFromQuery(location.search);

/**
 * Outside the desktop program there is nobody to mirror, so every page owns its
 * state; inside it, only the strip window does. A page without a label is also
 * the owner (the program itself never loads one).
 */
export function decideWindowRole(label: string | null, insideFramework: boolean): WindowRole {
  if (!insideFramework || label === null || label === 'strip') return 'owner';
  return 'mirror';
}
