// The owner against the loopback brix stand-in whose clock steps back (a
// server clock correction): what the server answers after the step still
// reaches the view.
import { afterAll, beforeAll, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from './testing/fake_platform';

const server = vi.hoisted(() => ({ url: '', clientId: '' }));

vi.mock('../platform', async () => (await import('./testing/fake_platform')).fakePlatform.module);
vi.mock('./build_settings', async (importOriginal) => {
  const original = await importOriginal<typeof import('./build_settings')>();
  return {
    ...original,
    get baseUrl() {
      return server.url;
    },
    get clientId() {
      return server.clientId;
    },
  };
});

import { brixApi } from './connection';
import { today } from './dates';
import { createOwner } from './owner';
import { initialViewState, type ViewState } from './view_state';

interface Standin {
  url: string;
  clientId: string;
  setClockOffset(offsetMs: number): unknown;
  close(): Promise<void>;
}

let brix: Standin;
let demoRefreshToken: string;
const keyring = new Map<string, string>();

beforeAll(async () => {
  const modulePath: string = '../../tools/brix-standin/index.mjs';
  const standin = (await import(/* @vite-ignore */ modulePath)) as {
    startStandin(options: object): Promise<Standin>;
    demoRefreshToken: string;
  };
  brix = await standin.startStandin({ https: false, demo: true });
  demoRefreshToken = standin.demoRefreshToken;
  server.url = brix.url.replace(/\/+$/, '');
  server.clientId = brix.clientId;
  fake.on('http_request', async (a) => {
    const { method, url, headers, body } = a as { method: string; url: string; headers: Record<string, string>; body: string | null };
    const answer = await fetch(url, { method, headers, body: body ?? undefined });
    return { status: answer.status, body: await answer.text() };
  });
  fake.on('secret_get', (a) => keyring.get(a.key as string) ?? null);
  fake.on('secret_set', (a) => void keyring.set(a.key as string, a.value as string));
  fake.on('secret_delete', (a) => void keyring.delete(a.key as string));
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
