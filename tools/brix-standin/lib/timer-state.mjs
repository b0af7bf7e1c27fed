// The user's timer as brix keeps it: items collecting time, the pause of the
// whole timer, and the idle, away and pause periods waiting for the user to
// resolve them. Running time is split equally among the active items.
import { addEqually, takeEqually, redistributeShare } from './allocation.mjs';
import { defaultTimeZone, splitByLocalDay } from './local-days.mjs';

export const defaultDayCapSeconds = 28800;

function addPeriod(dayMap, startMs, endMs, timeZone) {
  for (const { date, seconds } of splitByLocalDay(startMs, endMs, timeZone)) {
    dayMap.set(date, (dayMap.get(date) ?? 0) + seconds);
  }
}

function mapTotal(dayMap) {
  let sum = 0;
  for (const s of dayMap.values()) sum += s;
  return sum;
}

// Newest days give first: the part of an idle period that turned out to be
// away time is always its end.
function takeFromNewestDays(dayMap, seconds) {
  let left = seconds;
  for (const date of [...dayMap.keys()].sort().reverse()) {
    if (left <= 0) break;
    const taken = Math.min(dayMap.get(date), left);
    left -= taken;
    if (dayMap.get(date) - taken > 0) dayMap.set(date, dayMap.get(date) - taken);
    else dayMap.delete(date);
  }
}

function dayList(dayMap) {
  return [...dayMap.entries()]
    .filter(([, s]) => s > 0)
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
    .map(([date, seconds]) => ({ date, seconds: roundMs(seconds) }));
}

function roundMs(seconds) {
  return Math.round(seconds * 1000) / 1000;
}

function copyItem(item) {
  return {
    id: item.id,
    status: item.status,
    seconds: roundMs(item.seconds),
    loggedSeconds: item.loggedSeconds,
    days: item.days ? item.days.map((d) => ({ date: d.date, weight: d.weight })) : null,
    node: { ...item.node },
    requirement: { ...item.requirement },
    solved: item.solved,
  };
}

export class TimerState {
  /** @param {() => number} clock server epoch ms */
  constructor(clock) {
    this.clock = clock;
    this.timeZone = defaultTimeZone;
    this.load({});
  }

  /**
   * Replaces the whole state. `seed` holds normalised items (see seed.mjs) and
   * optionally paused, dayCapSeconds, idle/away/pause day lists and the
   * timestamps notMeasuringSinceEpochMs and awaySinceEpochMs.
   */
  load(seed) {
    const now = this.clock();
    this.items = (seed.items ?? []).map((i) => ({ ...i, days: i.days ? i.days.map((d) => ({ ...d })) : null }));
    this.nextItemId = Math.max(100, ...this.items.map((i) => i.id)) + 1;
    this.paused = Boolean(seed.paused);
    this.dayCapSeconds = seed.dayCapSeconds === undefined ? defaultDayCapSeconds : seed.dayCapSeconds;
    this.idle = new Map((seed.idle ?? []).map((d) => [d.date, d.seconds]));
    this.away = new Map((seed.away ?? []).map((d) => [d.date, d.seconds]));
    this.pause = new Map((seed.pause ?? []).map((d) => [d.date, d.seconds]));
    this.awaySince = seed.awaySinceEpochMs ?? null;
    this.awayCounts = false;
    this.awayCountFrom = null;
    this.idleSince = null;
    this.idlePending = new Map();
    this.accruedTo = now;
    this.runningSince = this.isMeasuring() ? now : null;
    this.notMeasuringSince =
      !this.isMeasuring() && this.awaySince === null && this.items.length > 0
        ? seed.notMeasuringSinceEpochMs ?? now
        : null;
  }

  activeItems() {
    return this.items.filter((i) => i.status === 'active');
  }

  isMeasuring() {
    return !this.paused && this.awaySince === null && this.items.some((i) => i.status === 'active');
  }

  findItem(itemId) {
    return this.items.find((i) => i.id === itemId);
  }

  /** Credits the time since the last accrual to the active items. */
  advance(now) {
    const from = this.accruedTo;
    if (now > from && this.isMeasuring()) {
      addEqually(this.activeItems(), (now - from) / 1000);
      if (this.idleSince !== null) addPeriod(this.idlePending, Math.max(from, this.idleSince), now, this.timeZone);
    }
    this.accruedTo = now;
  }

  /**
   * Runs a change at the current server time: time is accrued up to now first,
   * and the running/not-measuring marks follow whatever the change did.
   */
  change(fn) {
    const now = this.clock();
    this.advance(now);
    const wasMeasuring = this.isMeasuring();
    const result = fn(now);
    this.settle(wasMeasuring, now);
    return result;
  }

  settle(wasMeasuring, now) {
    const measuring = this.isMeasuring();
    if (wasMeasuring && !measuring) {
      this.runningSince = null;
      if (this.awaySince === null) this.notMeasuringSince = now;
    } else if (!wasMeasuring && measuring) {
      this.runningSince = now;
      if (this.notMeasuringSince !== null) {
        addPeriod(this.pause, this.notMeasuringSince, now, this.timeZone);
        this.notMeasuringSince = null;
      }
    } else if (!measuring && this.awaySince === null && this.notMeasuringSince === null) {
      this.notMeasuringSince = now;
    }
    // A pause with nothing on the timer has nothing to be added to later.
    if (this.items.length === 0) this.notMeasuringSince = null;
  }

  addItem(fields) {
    const item = { id: this.nextItemId++, ...fields };
    this.items.push(item);
    return item;
  }

  removeItem(item) {
    this.items = this.items.filter((i) => i !== item);
  }

  setShare(item, share) {
    redistributeShare(this.items, item.id, share);
  }

  idleTotal() {
    return mapTotal(this.idle);
  }

  awayTotal() {
    return mapTotal(this.away);
  }

  /** Recorded pause time plus the pause running now. */
  pauseTotal(now) {
    const live = this.notMeasuringSince !== null ? Math.max(0, now - this.notMeasuringSince) / 1000 : 0;
    return mapTotal(this.pause) + live;
  }

  /** Idle time was credited to the items while nobody worked; subtracting takes it back. */
  resolveIdle(subtract, amount) {
    if (subtract) {
      const active = this.activeItems();
      takeEqually(active.length > 0 ? active : this.items, amount);
    }
    this.idle.clear();
  }

  resolveAway(add, amount) {
    if (add) addEqually(this.activeItems(), amount);
    this.away.clear();
  }

  resolvePause(add, amount, now) {
    if (add) addEqually(this.activeItems(), amount);
    this.pause.clear();
    // The pause running now is resolved up to this moment.
    if (this.notMeasuringSince !== null) this.notMeasuringSince = now;
  }

  /** Applies a device presence report: both null = active, idle seconds = idle, away seconds = away. */
  reportPresence({ idleForSeconds, awayForSeconds }) {
    this.change((now) => {
      if (awayForSeconds !== null) {
        if (this.awaySince === null) this.beginAway(now, awayForSeconds);
        return;
      }
      this.endAway(now);
      if (idleForSeconds !== null) {
        if (this.idleSince === null) this.beginIdle(now, idleForSeconds);
      } else {
        this.endIdle();
      }
    });
  }

  beginAway(now, awayForSeconds) {
    const since = now - awayForSeconds * 1000;
    this.awayCounts = this.isMeasuring();
    if (this.awayCounts) {
      // The last awayFor seconds were credited as work; they were away time.
      const from = Math.min(now, Math.max(since, this.runningSince ?? now));
      const overlap = (now - from) / 1000;
      takeEqually(this.activeItems(), overlap);
      if (this.idleSince !== null) takeFromNewestDays(this.idlePending, overlap);
      this.awayCountFrom = from;
    }
    this.endIdle();
    this.awaySince = since;
  }

  endAway(now) {
    if (this.awaySince === null) return;
    if (this.awayCounts) addPeriod(this.away, this.awayCountFrom, now, this.timeZone);
    this.awaySince = null;
    this.awayCounts = false;
    this.awayCountFrom = null;
  }

  beginIdle(now, idleForSeconds) {
    this.idleSince = now - idleForSeconds * 1000;
    if (this.isMeasuring()) {
      addPeriod(this.idlePending, Math.max(this.idleSince, this.runningSince ?? now), now, this.timeZone);
    }
  }

  endIdle() {
    if (this.idleSince === null) return;
    for (const [date, s] of this.idlePending) this.idle.set(date, (this.idle.get(date) ?? 0) + s);
    this.idlePending.clear();
    this.idleSince = null;
  }

  /** The marks a presence report can move, to tell whether one changed anything. */
  marks() {
    return JSON.stringify([this.runningSince, this.notMeasuringSince, this.awaySince, dayList(this.idle), dayList(this.away)]);
  }

  /** The TimerSnapshot record as the API answers it. */
  snapshot() {
    const now = this.clock();
    this.advance(now);
    return {
      computedAtEpochMs: now,
      runningSinceEpochMs: this.runningSince,
      notMeasuringSinceEpochMs: this.notMeasuringSince,
      awaySinceEpochMs: this.awaySince,
      paused: this.paused,
      dayCapSeconds: this.dayCapSeconds,
      items: this.items.map(copyItem),
      idle: dayList(this.idle),
      away: dayList(this.away),
      pause: dayList(this.pause),
    };
  }
}
