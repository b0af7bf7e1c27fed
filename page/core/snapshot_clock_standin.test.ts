// The owner against the loopback brix stand-in whose clock steps back (a
// server clock correction): what the server answers after the step still
// reaches the view.
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { bridgeToStandin, startStandinForPage, type Standin } from './testing/standin';

vi.mock('../platform', async () => (await import('./testing/fake_platform')).fakePlatform.module);
vi.mock('./build_settings', async (importOriginal) =>
  (await import('./testing/standin')).settingsAtStandin(await importOriginal<typeof import('./build_settings')>()),
);

import { brixApi } from './brix_api';
import { startConnection } from './connection';
import { today } from './dates';
import { createOwner } from './owner';
import { initialViewState, type ViewState } from './view_state';

let brix: Standin;
let demoRefreshToken: string;
const keyring = new Map<string, string>();

beforeAll(async () => {
  ({ brix, demoRefreshToken } = await startStandinForPage({ demo: true }));
  bridgeToStandin(keyring);
  await startConnection();
});

afterAll(async () => {
  await brix?.close();
});

it('after the server clock steps back ten minutes, a pause and a refetch still show in the view', async () => {
  keyring.set('brix_refresh_token', demoRefreshToken);
  let view: ViewState = initialViewState();
  const owner = createOwner({
    api: { timer: () => brixApi.timer(), command: (c) => brixApi.command(c as Parameters<typeof brixApi.command>[0]), workLogs: (f, t) => brixApi.workLogs(f, t) },
    view: { get: () => view, set: (s) => void (view = s) },
    now: () => Date.now(),
    today: (now) => today(now),
    currentUserId: () => 1042,
    warn: () => undefined,
  });
  await owner.refetchTimer();
  expect(view.paused).toBe(false);
  expect(view.requests.some((r) => r.status === 'active')).toBe(true);

  brix.setClockOffset(-600_000);
  await owner.enqueueCommand({ command: 'pause_all' });
  expect(view.paused).toBe(true);

  await owner.enqueueCommand({ command: 'resume_all' });
  await owner.refetchTimer();
  expect(view.paused).toBe(false);
});
