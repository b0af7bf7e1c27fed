// Records of the brix API as the page sends and reads them.
import type { DayWeight, RequirementInfo, TaskNode, TimerSnapshot, WorkLogItem } from './timer_types';

export type { ProblemDetails } from './brix_errors';

/** Body of a timer command; the client adds `timeZone` last. */
export type TimerCommand =
  | { command: 'start'; nodeId: number; solo: boolean }
  | { command: 'pause_all' }
  | { command: 'resume_all' }
  | { command: 'pause_item'; itemId: number }
  | { command: 'resume_item'; itemId: number }
  | { command: 'set_held'; itemId: number; seconds: number }
  | { command: 'set_share'; itemId: number; share: number }
  | { command: 'set_days'; itemId: number; days: DayWeight[] }
  | { command: 'resolve_idle'; subtract: boolean; seconds?: number }
  | { command: 'resolve_away'; add: boolean; seconds?: number }
  | { command: 'resolve_pause'; add: boolean; seconds?: number }
  | { command: 'remove'; itemId: number };

/** One entry of a time submission: `finish` or `keepRemainder`, then `description` only when a note was typed. */
export type SubmitEntry =
  | { itemId: number; seconds: number; finish: boolean; description?: string }
  | { itemId: number; seconds: number; keepRemainder: true; description?: string };

export interface SubmitAnswer {
  timer: TimerSnapshot;
}

export interface WorkItem {
  node: TaskNode;
  requirement: RequirementInfo;
  solved: boolean;
  priority: { name: string } | null;
}

export interface PlanEntry {
  date: string;
  hours: number;
  task: WorkItem;
}

export interface WorkOverview {
  planAvailable: boolean;
  plan: PlanEntry[];
  helpdesk: WorkItem[];
}

/** Presence fields of a device report: whole seconds or null. */
export interface DevicePresence {
  idleForSeconds: number | null;
  awayForSeconds: number | null;
}

export interface PresenceReport extends DevicePresence {
  deviceId: string;
  timeZone: string;
}

export interface WorkLogsAnswer {
  items: WorkLogItem[];
}
