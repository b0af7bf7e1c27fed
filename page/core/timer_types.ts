// The brix timer as the page reads it, and the records the views get from it.
// Durations are seconds (possibly fractional), points in time epoch ms,
// days local dates "YYYY-MM-DD".

/** A day of a request's distribution; weights are relative to the other days. */
export interface DayWeight {
  date: string;
  weight: number;
}

export interface DaySeconds {
  date: string;
  seconds: number;
}

/** Date text -> seconds. */
export type DayMap = Record<string, number>;

export interface TaskNode {
  id: number;
  /** The task number, "T" followed by digits. */
  key: string;
  name: string | null;
  url: string;
}

export interface RequirementInfo {
  projectName: string | null;
  name: string;
}

export interface TimerItem {
  id: number;
  /** "active" while the item collects time; anything else counts as paused. */
  status: string;
  /** Unlogged seconds at the snapshot's `computedAtEpochMs`. */
  seconds: number;
  loggedSeconds: number;
  days: DayWeight[] | null;
  node: TaskNode;
  requirement: RequirementInfo;
  solved: boolean;
}

export interface TimerSnapshot {
  /** Server clock; the base of the clock offset. */
  computedAtEpochMs: number;
  /** Only whether it is null matters: null means nothing is collecting time. */
  runningSinceEpochMs: number | null;
  /** Server time since which a pause has been running. */
  notMeasuringSinceEpochMs: number | null;
  awaySinceEpochMs: number | null;
  paused: boolean;
  dayCapSeconds: number | null;
  items: TimerItem[];
  idle: DaySeconds[] | null;
  away: DaySeconds[] | null;
  pause: DaySeconds[] | null;
}

/** The owner's snapshot with the local time it was applied or last moved forward. */
export interface ReceivedTimer {
  timer: TimerSnapshot;
  receivedAt: number;
}

/** Fields of an item that local edits replace. */
export type ItemPatch = Partial<Omit<TimerItem, 'id'>>;

export interface RequestRow {
  /** The item id as decimal text. */
  id: string;
  tno: string;
  project: string | null;
  desc: string;
  task: string;
  /** Whole seconds, floored. */
  held: number;
  logged: number;
  days: DayWeight[];
  /** "historical" is reserved for views; the timer model never produces it. */
  status: 'active' | 'paused' | 'historical';
  url: string;
  solved: boolean;
}

/** One item of the work-log answer. */
export interface WorkLogItem {
  node: TaskNode;
  requirement: RequirementInfo;
  date: string;
  seconds: number;
}

/** Work logs of one task on one day. */
export interface HistoryEntry {
  tno: string;
  project: string;
  desc: string;
  task: string | null;
  logged: number;
  completedDate: string;
  url: string;
  nodeId: number;
}

/** The part of the view state that comes from the timer snapshot. */
export interface TimerView {
  requests: RequestRow[];
  paused: boolean;
  idleDays: DayMap;
  awayDays: DayMap;
  pauseDays: DayMap;
  idleLive: number;
  away: boolean;
  pauseLive: number;
  dayCapSeconds: number | null;
}
