// The stopped-timer alert's snooze: the lengths offered and the countdown shown.
import { roundHalfUp } from '../core/duration';

/** Snooze lengths offered, in minutes. */
export const snoozeChoices: readonly number[] = [5, 10, 20, 30, 60];

/** "M:SS" left of a snooze (minutes unpadded and unlimited), or null when none runs or it is over. */
export function snoozeRemaining(until: number | null | undefined, now: number = Date.now()): string | null {
  if (until === null || until === undefined) return null;
  const s = Math.max(0, roundHalfUp((until - now) / 1000));
  if (!Number.isFinite(s) || s === 0) return null;
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}
