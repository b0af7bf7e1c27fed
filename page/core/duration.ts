// How durations are written in every view. Durations are seconds held as
// doubles; these are the only places where they are rounded for display.

export const secondsPerMinute = 60;
export const secondsPerHour = 3_600;

/** Rounds to the nearest whole number, halves going up (toward +infinity). */
export function roundHalfUp(x: number): number {
  return Math.floor(x + 0.5);
}

/**
 * The longest duration written out (99,999 hours less a second, over eleven
 * years). A server number past it means nothing as a duration; writing it out
 * whole would give exponent notation, so it shows as this bound.
 */
export const maxShownSeconds = 100_000 * secondsPerHour - 1;

// Display must never show "NaN": NaN and negative amounts show as nothing.
function wholeNonNegative(seconds: number): number {
  if (Number.isNaN(seconds)) return 0;
  return Math.min(maxShownSeconds, Math.max(0, roundHalfUp(seconds)));
}

function pad2(n: number): string {
  return n < 10 ? `0${n}` : String(n);
}

/**
 * "h:mm:ss" from one hour up, "m:ss" below (minutes unpadded).
 * Negative and NaN input shows as "0:00"; more than `maxShownSeconds` as that bound.
 */
export function formatDuration(seconds: number): string {
  const s = wholeNonNegative(seconds);
  const h = Math.floor(s / secondsPerHour);
  const m = Math.floor((s % secondsPerHour) / secondsPerMinute);
  const sec = s % secondsPerMinute;
  return h > 0 ? `${h}:${pad2(m)}:${pad2(sec)}` : `${m}:${pad2(sec)}`;
}

/**
 * Compact hours and minutes ("1h 30m", "2h", "45m"), "<1m" for a few seconds,
 * and an em dash for nothing (zero, negative or NaN input); bounded like `formatDuration`.
 */
export function formatHoursMinutes(seconds: number): string {
  const s = wholeNonNegative(seconds);
  if (s === 0) return '\u2014';
  let h = Math.floor(s / secondsPerHour);
  let m = roundHalfUp((s % secondsPerHour) / secondsPerMinute);
  if (m === 60) {
    h += 1;
    m = 0;
  }
  if (h > 0 && m > 0) return `${h}h ${m}m`;
  if (h > 0) return `${h}h`;
  if (m > 0) return `${m}m`;
  return '<1m';
}
