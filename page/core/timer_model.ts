// Keeps the server's timer moving between snapshots and turns it into the
// records the views read. Running time is the local time elapsed since the
// snapshot arrived, split equally among the active items; server timestamps
// are converted with the clock offset of that one snapshot (never smoothed).

import type {
  DayMap,
  DaySeconds,
  HistoryEntry,
  ItemPatch,
  ReceivedTimer,
  RequestRow,
  TimerItem,
  TimerView,
  WorkLogItem,
} from './timer_types';

/** Server clock minus local clock at receipt, in ms (transfer delay included). */
export function clockOffset(received: ReceivedTimer): number {
  return received.timer.computedAtEpochMs - received.receivedAt;
}

/** Seconds each active item has gained since the snapshot was received. */
export function activeShare(received: ReceivedTimer, now: number): number {
  const { timer } = received;
  if (timer.runningSinceEpochMs === null) return 0;
  const active = timer.items.filter((i) => i.status === 'active').length;
  if (active === 0) return 0;
  // A local clock set back before receipt must not take time away.
  return Math.max(0, (now - received.receivedAt) / 1_000) / active;
}

/** Date -> total of the positive seconds of that date. */
export function sumByDate(list: readonly DaySeconds[] | null | undefined): DayMap {
  const map: DayMap = {};
  for (const entry of list ?? []) {
    if (!(entry.seconds > 0)) continue;
    map[entry.date] = (map[entry.date] ?? 0) + entry.seconds;
  }
  return map;
}

export function toRequestRow(item: TimerItem, share: number, todayText: string): RequestRow {
  const active = item.status === 'active';
  const days =
    item.days && item.days.length > 0
      ? item.days.map((d) => ({ date: d.date, weight: d.weight }))
      : [{ date: todayText, weight: 1 }];
  return {
    id: String(item.id),
    tno: item.node.key,
    project: item.requirement.projectName,
    desc: item.requirement.name,
    task: item.node.name ?? '',
    held: Math.floor(active ? item.seconds + share : item.seconds),
    logged: item.loggedSeconds,
    days,
    status: active ? 'active' : 'paused',
    url: item.node.url,
    solved: item.solved,
  };
}

/** The timer fields of the view state at local time `now`. */
export function timerView(received: ReceivedTimer, now: number, todayText: string): TimerView {
  const { timer } = received;
  const share = activeShare(received, now);
  // now + offset is the server's present: a running pause is measured on the server's clock.
  const pauseLive =
    timer.notMeasuringSinceEpochMs === null
      ? 0
      : Math.max(0, Math.floor((now + clockOffset(received) - timer.notMeasuringSinceEpochMs) / 1_000));
  return {
    requests: timer.items.map((item) => toRequestRow(item, share, todayText)),
    paused: timer.paused,
    idleDays: sumByDate(timer.idle),
    awayDays: sumByDate(timer.away),
    pauseDays: sumByDate(timer.pause),
    idleLive: 0,
    away: timer.awaySinceEpochMs !== null,
    pauseLive,
    dayCapSeconds: timer.dayCapSeconds,
  };
}

/**
 * Re-bases the snapshot at `now`: active items take their share, and the
 * server time moves by the elapsed local time, so the view and the clock
 * offset stay the same while local edits apply to current numbers.
 */
export function extrapolateTimer(received: ReceivedTimer, now: number): ReceivedTimer {
  const share = activeShare(received, now);
  const elapsed = now - received.receivedAt;
  const { timer } = received;
  return {
    receivedAt: now,
    timer: {
      ...timer,
      computedAtEpochMs: timer.computedAtEpochMs + elapsed,
      items: timer.items.map((item) => (item.status === 'active' ? { ...item, seconds: item.seconds + share } : item)),
    },
  };
}

/** A copy with the given fields replaced on every item of that id; no match: the same object. */
export function patchItem(received: ReceivedTimer, itemId: number, fields: ItemPatch): ReceivedTimer {
  if (!received.timer.items.some((item) => item.id === itemId)) return received;
  return {
    ...received,
    timer: {
      ...received.timer,
      items: received.timer.items.map((item) => (item.id === itemId ? { ...item, ...fields, id: item.id } : item)),
    },
  };
}

function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/**
 * Work logs grouped by task and day (the first item of a group names it),
 * newest day first, and within a day by task number compared as text.
 */
export function groupHistory(items: readonly WorkLogItem[]): HistoryEntry[] {
  const groups = new Map<string, HistoryEntry>();
  for (const item of items) {
    const key = `${item.node.key}|${item.date}`;
    const entry = groups.get(key);
    if (entry) {
      entry.logged += item.seconds;
      continue;
    }
    groups.set(key, {
      tno: item.node.key,
      project: item.requirement.projectName ?? '',
      desc: item.requirement.name,
      task: item.node.name,
      logged: item.seconds,
      completedDate: item.date,
      url: item.node.url,
      nodeId: item.node.id,
    });
  }
  return [...groups.values()].sort(
    (a, b) => compareText(b.completedDate, a.completedDate) || compareText(a.tno, b.tno),
  );
}
