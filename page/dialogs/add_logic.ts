// What the add dialog computes: task numbers found in pasted text, the plan's
// estimates, priority colours, the offered tasks after a search and the plan's
// day groups with the day to scroll to.
import type { PlanEntry, WorkItem, WorkOverview } from '../core/brix_api_types';
import { maxShownSeconds, secondsPerHour } from '../core/duration';
import type { RequestRow } from '../core/timer_types';

/** A task the dialog offers to start. */
export interface OfferedTask {
  nodeId: number;
  tno: string;
  project: string | null;
  desc: string;
  task: string | null;
  url: string;
  resolved: boolean;
  priority: { name?: string | null } | null;
}

export interface ShownPlanEntry {
  date: string;
  /** The estimate as shown ("1,5h"), or null when nothing is planned in hours. */
  estimate: string | null;
  task: OfferedTask;
}

export type DayMark = 'today' | 'edge' | 'other';

export interface PlanGroup {
  date: string;
  mark: DayMark;
  entries: ShownPlanEntry[];
}

export interface OfferedLists {
  planGroups: PlanGroup[];
  planCount: number;
  helpdesk: OfferedTask[];
}

/**
 * The task number in a text: the first "T" or "t" followed by digits, or the
 * whole text when it is digits alone; null when there is none.
 */
export function extractTaskNumber(text: string): string | null {
  const found = /[Tt]([0-9]+)/.exec(text);
  if (found) return `T${found[1]}`;
  const whole = text.trim();
  return /^[0-9]+$/.test(whole) ? `T${whole}` : null;
}

/** The node id a task number starts ("T00042" gives 42). */
export function nodeIdOfTaskNumber(tno: string): number {
  return Number.parseInt(tno.slice(1), 10);
}

/**
 * The most planned hours written out, in tenths of an hour: the longest
 * duration any view writes out (99999,9h). Past it a server's number means
 * nothing as a plan, and whole it would show as "Infinity" or in exponent notation.
 */
const maxShownPlanTenths = Math.floor(maxShownSeconds / (secondsPerHour / 10));

/**
 * Planned hours to one decimal place, halves up, with a decimal comma: 1.5
 * gives "1,5h", 2 gives "2h"; bounded to 0h .. 99999,9h (no number: 0h).
 */
export function formatPlanHours(hours: number): string {
  // toPrecision mends binary fractions such as 1.45 x 10 = 14.4999… before the rounding.
  const tenths = Math.floor(Number((hours * 10).toPrecision(12)) + 0.5);
  const shown = Number.isNaN(tenths) ? 0 : Math.min(maxShownPlanTenths, Math.max(0, tenths));
  return `${String(shown / 10).replace('.', ',')}h`;
}

const priorityColors: ReadonlyArray<readonly [readonly string[], string]> = [
  [['krit', 'crit'], '#e5484d'],
  [['vysok', 'high'], '#e8911b'],
  [['střed', 'stred', 'medium', 'norm'], '#3b82c4'],
  [['nízk', 'nizk', 'low'], '#6b9a4e'],
];
export const noPriorityColor = '#6b7682';

/** The colour of a priority by its name, in Czech or English. */
export function priorityColor(name: string): string {
  const lower = name.toLowerCase();
  for (const [parts, color] of priorityColors) if (parts.some((part) => lower.includes(part))) return color;
  return noPriorityColor;
}

/** The plan day to bring into view: today, else the latest day before it, else the first. */
export function nearestPlanDate(dates: readonly string[], todayText: string): string | null {
  if (dates.length === 0) return null;
  if (dates.includes(todayText)) return todayText;
  const before = dates.filter((date) => date < todayText);
  return before.length > 0 ? before[before.length - 1] : dates[0];
}

export function toOfferedTask(item: WorkItem): OfferedTask {
  return {
    nodeId: item.node.id,
    tno: item.node.key,
    project: item.requirement.projectName,
    desc: item.requirement.name,
    task: item.node.name,
    url: item.node.url,
    resolved: item.solved,
    priority: item.priority,
  };
}

/** The timer's rows by upper-cased task number; a later row wins. */
export function timerRowsByTno(rows: readonly RequestRow[]): Map<string, RequestRow> {
  return new Map(rows.map((row) => [row.tno.toUpperCase(), row]));
}

/** The task's row in the timer when it is active or paused there. */
export function timerRowOf(task: OfferedTask, byTno: Map<string, RequestRow>): RequestRow | null {
  const row = byTno.get(task.tno.toUpperCase());
  return row && (row.status === 'active' || row.status === 'paused') ? row : null;
}

function matches(task: OfferedTask, needle: string): boolean {
  if (!needle) return true;
  return [task.project, task.desc, task.task, task.tno]
    .map((text) => text ?? '')
    .join(' ')
    .toLowerCase()
    .includes(needle);
}

function shownEntry(entry: PlanEntry): ShownPlanEntry {
  return {
    date: entry.date,
    estimate: entry.hours > 0 ? formatPlanHours(entry.hours) : null,
    task: toOfferedTask(entry.task),
  };
}

/** The plan groups and helpdesk tasks that match the search, helpdesk tasks already in the timer left out. */
export function offeredLists(
  overview: WorkOverview | null,
  rows: readonly RequestRow[],
  search: string,
  todayText: string,
): OfferedLists {
  if (!overview) return { planGroups: [], planCount: 0, helpdesk: [] };
  const needle = search.trim().toLowerCase();
  const byTno = timerRowsByTno(rows);
  const helpdesk = overview.helpdesk
    .map(toOfferedTask)
    .filter((task) => !byTno.has(task.tno.toUpperCase()) && matches(task, needle));
  const byDate = new Map<string, ShownPlanEntry[]>();
  let planCount = 0;
  for (const entry of overview.plan) {
    const shown = shownEntry(entry);
    if (!matches(shown.task, needle)) continue;
    planCount += 1;
    const group = byDate.get(entry.date);
    if (group) group.push(shown);
    else byDate.set(entry.date, [shown]);
  }
  const dates = [...byDate.keys()].sort();
  const lastBefore = dates.filter((date) => date < todayText).at(-1);
  const firstAfter = dates.find((date) => date > todayText);
  const planGroups = dates.map((date) => ({
    date,
    mark: (date === todayText ? 'today' : date === lastBefore || date === firstAfter ? 'edge' : 'other') as DayMark,
    entries: byDate.get(date) ?? [],
  }));
  return { planGroups, planCount, helpdesk };
}

/** The day the plan list scrolls to when an overview arrives (before any search). */
export function scrollTargetDate(overview: WorkOverview, todayText: string): string | null {
  const dates = [...new Set(overview.plan.map((entry) => entry.date))].sort();
  return nearestPlanDate(dates, todayText);
}
