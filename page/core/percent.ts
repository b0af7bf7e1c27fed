// How a share of a total is shown in every view, in per cent.

/**
 * A share in per cent as it may be shown: within 0 to 100, and 0 for no
 * number at all. A server's absurd amounts (1e308 s, or a negative row that
 * shrinks the total) would otherwise show as "Infinity %" or in exponent
 * notation; a share past the whole is the whole.
 */
export function boundedPercent(percent: number): number {
  if (Number.isNaN(percent)) return 0;
  return Math.min(100, Math.max(0, percent));
}

/** `part`'s share of `total` in per cent, as it may be shown (0 when there is no total). */
export function shareOfTotal(part: number, total: number): number {
  return total > 0 ? boundedPercent((part / total) * 100) : 0;
}
