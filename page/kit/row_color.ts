// The row palette: every request keeps one colour across the strip, the panel,
// the dialogs and the main window, chosen by its index in `requests`.

export const rowPalette = ['#3ddc84', '#4d7cff', '#ff7a3c', '#c46bff', '#ffd23c', '#34d3c0'] as const;

/** The colour of the row at `index`; any integer maps to a palette entry (−1, a row not found, gets the last). */
export function rowColor(index: number): string {
  const n = rowPalette.length;
  return rowPalette[((Math.trunc(index) % n) + n) % n];
}
