// Server-side arithmetic for moving unlogged time between timer items and for
// spreading a logged amount over the days of an item's distribution.

const epsilon = 1e-9;
export const maxSecondsPerDay = 28800;

/** Splits amount equally over the items; each item's seconds grow by its part. */
export function addEqually(items, amount) {
  if (items.length === 0 || amount <= 0) return;
  const part = amount / items.length;
  for (const item of items) item.seconds += part;
}

/**
 * Takes amount away from the items, equally as far as each has time; what an
 * item cannot give is taken from the others. Never leaves negative seconds.
 * @returns {number} the amount that could not be taken
 */
export function takeEqually(items, amount) {
  let left = amount;
  let open = items.filter((i) => i.seconds > epsilon);
  while (left > epsilon && open.length > 0) {
    const part = left / open.length;
    const stillOpen = [];
    for (const item of open) {
      const taken = Math.min(item.seconds, part);
      item.seconds -= taken;
      left -= taken;
      if (item.seconds > epsilon) stillOpen.push(item);
      else item.seconds = 0;
    }
    open = stillOpen;
  }
  return Math.max(0, left);
}

/**
 * Gives the item with targetId `share` of the total unlogged time and spreads
 * the rest over the other items in proportion to what they held (equally when
 * they held nothing). The total is kept.
 */
export function redistributeShare(items, targetId, share) {
  if (items.length < 2) return;
  const target = items.find((i) => i.id === targetId);
  if (!target) return;
  const total = items.reduce((s, i) => s + i.seconds, 0);
  if (total <= epsilon) return;
  const others = items.filter((i) => i !== target);
  const wanted = Math.min(1, Math.max(0, share)) * total;
  const rest = total - wanted;
  const othersSum = others.reduce((s, i) => s + i.seconds, 0);
  target.seconds = wanted;
  for (const item of others) {
    item.seconds = othersSum <= epsilon ? rest / others.length : (item.seconds / othersSum) * rest;
  }
}

/**
 * Spreads held seconds over weighted days, no day above the daily cap while
 * another day still has room; what cannot fit anywhere is shared equally.
 * @returns {Map<string, number>} date -> seconds
 */
export function distributeOverDays(held, days) {
  const map = new Map(days.map((d) => [d.date, 0]));
  if (days.length === 0 || held <= epsilon) return map;
  let left = held;
  let open = days.filter((d) => d.weight > 0);
  for (let round = 0; left > epsilon && open.length > 0 && round < 1000; round++) {
    const weightSum = open.reduce((s, d) => s + d.weight, 0);
    if (weightSum <= 0) break;
    let excess = 0;
    const stillOpen = [];
    for (const d of open) {
      const portion = (left * d.weight) / weightSum;
      const room = maxSecondsPerDay - map.get(d.date);
      if (portion >= room) {
        excess += portion - room;
        map.set(d.date, maxSecondsPerDay);
      } else {
        map.set(d.date, map.get(d.date) + portion);
        stillOpen.push(d);
      }
    }
    left = excess;
    open = stillOpen;
  }
  if (left > epsilon) {
    for (const d of days) map.set(d.date, map.get(d.date) + left / days.length);
  }
  return map;
}

/**
 * Whole seconds per day that add up exactly to round(total): each day gets
 * its floor, and the seconds left over go to the days with the largest
 * fractions (earlier days first on ties).
 */
export function wholeSecondsPerDay(dayMap, total) {
  const entries = [...dayMap.entries()].map(([date, s]) => ({ date, whole: Math.floor(s), frac: s - Math.floor(s) }));
  let left = Math.round(total) - entries.reduce((s, e) => s + e.whole, 0);
  const byFraction = [...entries].sort((a, b) => b.frac - a.frac);
  for (let i = 0; left > 0 && byFraction.length > 0; i = (i + 1) % byFraction.length, left--) {
    byFraction[i].whole += 1;
  }
  return entries.filter((e) => e.whole > 0).map((e) => ({ date: e.date, seconds: e.whole }));
}
