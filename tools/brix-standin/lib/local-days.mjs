// Calendar days of the user's time zone. brix keeps day lists (idle, away,
// pause, work logs) in the user's local dates, and the client tells us its
// zone with every command, so all day arithmetic goes through here.

export const defaultTimeZone = 'Europe/Prague';

const formatters = new Map();

function formatterFor(timeZone) {
  let f = formatters.get(timeZone);
  if (!f) {
    f = new Intl.DateTimeFormat('en-CA', {
      timeZone,
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
      hourCycle: 'h23',
    });
    formatters.set(timeZone, f);
  }
  return f;
}

export function isValidTimeZone(timeZone) {
  if (typeof timeZone !== 'string' || timeZone === '') return false;
  try {
    formatterFor(timeZone);
    return true;
  } catch {
    return false;
  }
}

function localParts(ms, timeZone) {
  const parts = {};
  for (const p of formatterFor(timeZone).formatToParts(new Date(ms))) parts[p.type] = p.value;
  return {
    year: Number(parts.year),
    month: Number(parts.month),
    day: Number(parts.day),
    hour: Number(parts.hour),
    minute: Number(parts.minute),
    second: Number(parts.second),
  };
}

function pad2(n) {
  return String(n).padStart(2, '0');
}

export function localDate(ms, timeZone = defaultTimeZone) {
  const p = localParts(ms, timeZone);
  return `${p.year}-${pad2(p.month)}-${pad2(p.day)}`;
}

// Local wall-clock time minus UTC at the instant ms.
function zoneOffsetMs(ms, timeZone) {
  const p = localParts(ms, timeZone);
  const wall = Date.UTC(p.year, p.month - 1, p.day, p.hour, p.minute, p.second);
  return wall - Math.floor(ms / 1000) * 1000;
}

/** Epoch ms of the local midnight of the given date text in the zone. */
export function localMidnight(dateText, timeZone = defaultTimeZone) {
  const [y, m, d] = dateText.split('-').map(Number);
  const wall = Date.UTC(y, m - 1, d);
  // Two passes settle the offset also when a daylight-saving switch lies between
  // the guess and the answer.
  let t = wall - zoneOffsetMs(wall, timeZone);
  t = wall - zoneOffsetMs(t, timeZone);
  return t;
}

export function shiftDate(dateText, days) {
  const [y, m, d] = dateText.split('-').map(Number);
  const t = new Date(Date.UTC(y, m - 1, d + days));
  return `${t.getUTCFullYear()}-${pad2(t.getUTCMonth() + 1)}-${pad2(t.getUTCDate())}`;
}

/** Weekday of a date text, 0 = Sunday. */
export function weekday(dateText) {
  const [y, m, d] = dateText.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1, d)).getUTCDay();
}

export function isDateText(value) {
  if (typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return false;
  return shiftDate(value, 0) === value;
}

/**
 * Splits the period [startMs, endMs) at local midnights.
 * @returns {{date: string, seconds: number}[]} one entry per touched day, oldest first
 */
export function splitByLocalDay(startMs, endMs, timeZone = defaultTimeZone) {
  const out = [];
  let from = startMs;
  while (from < endMs) {
    const date = localDate(from, timeZone);
    const next = localMidnight(shiftDate(date, 1), timeZone);
    const to = Math.min(endMs, next > from ? next : endMs);
    out.push({ date, seconds: (to - from) / 1000 });
    from = to;
  }
  return out;
}
