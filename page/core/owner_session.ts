// The owner window's share of the timer: the timer state, the action table,
// the presence reporting, the live connection and the once-a-second
// recompute. Only the owner loads this module (see session.ts), so the
// mirrors neither parse nor run any of it.

import { insideFramework, invoke, listen } from '../platform';
import { createActionRunner } from './action_table';
import { sendTimerCommand, setOwnerActionRunner } from './actions';
import { auth } from './auth';
import { brixApi } from './brix_api';
import { today } from './dates';
import { getDeviceId } from './device_id';
import { startLiveEvents, type LiveEventClient } from './live_events';
import { logWarn } from './log';
import { createOwner, type Owner } from './owner';
import { pageStorage } from './page_storage';
import { createPresenceReporter } from './presence';
import { ownerBeat } from './owner_beat';
import { createRecomputeBeat, type RecomputeBeat } from './recompute_beat';
import {
  editsFlushedEvent,
  flushEditsEvent,
  flushWaitMs,
  quitRequestedEvent,
  recomputeIntervalMs,
  submitEndEvent,
  submittedItemIds,
} from './session_protocol';
import { idleThresholdSeconds } from './settings';
import { emitEvent, viewStore } from './store';
import { actionEvent, connectEvent, initialViewState, requestEvent, signOutEvent } from './view_state';
import { fieldOf } from './values';

let owner: Owner | null = null;
let liveClient: LiveEventClient | null = null;
let recomputeBeat: RecomputeBeat | null = null;
// How late a presence round may be before the owner recomputes on its own interval.
const presenceRoundGraceMs = 250;

/** The timer state, once this window has started as the owner. */
export const currentOwner = (): Owner | null => owner;
/** The live connection, once the owner has opened it. */
export const currentLiveClient = (): LiveEventClient | null => liveClient;

/** Starts the owner once; later calls do nothing. */
export async function startOwnerSession(): Promise<void> {
  if (owner) return;
  const started = createOwner({
    api: {
      timer: () => brixApi.timer(),
      command: (command) => sendTimerCommand(command),
      workLogs: (from, to) => brixApi.workLogs(from, to),
    },
    view: viewStore,
    now: () => Date.now(),
    today: (now) => today(now),
    currentUserId: () => auth.currentUser()?.id ?? null,
    warn: logWarn,
  });
  owner = started;
  // The table runs in this window whenever it is the owner, also outside the
  // desktop program (where its commands still reach the server through the bridge).
  const runAction = createActionRunner({ owner: started, view: viewStore.get, now: () => Date.now(), warn: logWarn });
  setOwnerActionRunner(runAction);
  if (!insideFramework) return;

  const presence = createPresenceReporter({
    send: (deviceId, fields) => brixApi.reportDevicePresence(deviceId, fields),
    idleThresholdSeconds,
    now: () => Date.now(),
    warn: logWarn,
  });
  viewStore.reset(initialViewState());
  const deviceId = getDeviceId(pageStorage, () => crypto.randomUUID());
  presence.setDeviceId(deviceId);

  // Registered one after another so the native side learns them in this order.
  await listen<{ name?: unknown; args?: unknown }>(actionEvent, (payload) => {
    if (typeof payload !== 'object' || payload === null) {
      logWarn('Akce odmítnuta:', 'vx:action bez jména');
      return;
    }
    runAction(payload.name, payload.args);
  });
  // A window that asks is about to show the state: it gets it as of now.
  await listen(requestEvent, () => {
    started.recompute();
    viewStore.scheduleBroadcast(true);
  });
  await listen<unknown>('idle-secs', (secs) => presence.idleSeconds(secs as number));
  // The round's second number ends it: the owner's recompute goes with it (see recompute_beat.ts).
  await listen<unknown>('away-secs', (secs) => {
    presence.awaySeconds(secs as number);
    recomputeBeat?.round();
  });
  await listen(connectEvent, () => liveClient?.reconnect());
  await listen(signOutEvent, () => liveClient?.stop());
  await listen<unknown>(flushEditsEvent, (payload) => {
    const items = submittedItemIds(fieldOf(payload, 'submitting'));
    const flushed = items ? started.beginSubmission(items, flushWaitMs) : started.flushPendingEdits(flushWaitMs);
    void flushed.then(() => emitEvent(editsFlushedEvent, { token: fieldOf(payload, 'token') }).catch(() => undefined));
  });
  await listen<unknown>(submitEndEvent, (payload) => {
    const items = submittedItemIds(fieldOf(payload, 'itemIds'));
    if (items) started.endSubmission(items);
  });
  // Quit from the tray: the edits still held back go to the server first.
  await listen(quitRequestedEvent, () => {
    void started.flushPendingEdits(flushWaitMs).finally(() => invoke('quit_app').catch(() => undefined));
  });

  liveClient = await startLiveEvents(deviceId, {
    onTimer: (timer) => void started.applySnapshot(timer),
    onWorkLogsChanged: () => started.scheduleHistoryReload(),
    onConnection: (state) => started.setConnection(state),
    onDeviceAttached: (attached) => presence.deviceAttached(attached),
    onEventTooLarge: () => void started.refetchTimer(),
  });

  recomputeBeat ??= createRecomputeBeat({
    recompute: () => {
      started.recompute();
      ownerBeat();
    },
    intervalMs: recomputeIntervalMs,
    graceMs: presenceRoundGraceMs,
  });
  recomputeBeat.start();
  started.recompute();
}
