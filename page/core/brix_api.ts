// The endpoints of the brix API that the page uses. Answers are checked where
// they enter; a malformed one is refused with a clear message.
import { apiRequest } from './api_client';
import type {
  DevicePresence,
  PresenceReport,
  SubmitAnswer,
  SubmitEntry,
  TimerCommand,
  WorkLogsAnswer,
  WorkOverview,
} from './brix_api_types';
import { isLocalDateText } from './dates';
import { logWarn } from './log';
import { ownerCall } from './owner_calls';
import { localTimeZone } from './time_zone';
import { parseTimerSnapshot, parseWorkLogItems } from './timer_parse';
import type { TimerSnapshot } from './timer_types';
import { fieldOf } from './values';

export type * from './brix_api_types';
export { localTimeZone } from './time_zone';

function readWorkOverview(answer: unknown): WorkOverview {
  const planAvailable = fieldOf(answer, 'planAvailable');
  const plan = fieldOf(answer, 'plan');
  const helpdesk = fieldOf(answer, 'helpdesk');
  if (typeof planAvailable !== 'boolean' || !Array.isArray(plan) || !Array.isArray(helpdesk)) {
    throw new Error('Neplatná odpověď přehledu práce ze serveru.');
  }
  return answer as WorkOverview;
}

/** A command body with `timeZone` as its last key. */
export function commandBody(cmd: TimerCommand): Record<string, unknown> {
  const { timeZone: _ignored, ...fields } = cmd as TimerCommand & { timeZone?: unknown };
  return { ...fields, timeZone: localTimeZone() };
}

export const brixApi = {
  async timer(): Promise<TimerSnapshot> {
    return parseTimerSnapshot(await ownerCall('brix.request', 'GET', '/api/ext/v1/me/timer', { silent: true }));
  },
  async command(cmd: TimerCommand): Promise<TimerSnapshot> {
    const answer = await ownerCall('brix.request', 'POST', '/api/ext/v1/me/timer/commands', { body: commandBody(cmd) });
    return parseTimerSnapshot(answer);
  },
  async submit(entries: SubmitEntry[]): Promise<SubmitAnswer> {
    const answer = await ownerCall('brix.submit', entries);
    return { timer: parseTimerSnapshot(fieldOf(answer, 'timer')) };
  },
  async work(): Promise<WorkOverview> {
    return readWorkOverview(await ownerCall('brix.request', 'GET', '/api/ext/v1/me/work', {}));
  },
  /** Work logs from `from` to `to`, both local days YYYY-MM-DD; anything else is refused before a request. */
  async workLogs(from: string, to: string): Promise<WorkLogsAnswer> {
    if (!isLocalDateText(from) || !isLocalDateText(to)) {
      throw new Error(`Neplatné období worklogů: ${String(from)} – ${String(to)}`);
    }
    const answer = await ownerCall('brix.request', 'GET', `/api/ext/v1/me/worklogs?from=${from}&to=${to}`, {
      silent: true,
    });
    return { items: parseWorkLogItems(fieldOf(answer, 'items'), (reason) => logWarn(reason)) };
  },
  async reportDevicePresence(deviceId: string, presence: DevicePresence): Promise<void> {
    const body: PresenceReport = {
      deviceId,
      idleForSeconds: presence.idleForSeconds,
      awayForSeconds: presence.awayForSeconds,
      timeZone: localTimeZone(),
    };
    await apiRequest('PUT', '/api/ext/v1/me/timer/device', { silent: true, body });
  },
};
