// @vitest-environment jsdom
// The dialogs in a mirror window: what they send to the server, the actions
// they hand to the owner (as `vx:action`) and when they close.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from '../core/testing/fake_platform';

vi.mock('../platform', async () => ({
  ...(await import('../core/testing/fake_platform')).fakePlatform.module,
  dragRegionMouseDown: () => undefined,
}));

vi.mock('../core/auth', () => ({
  auth: {
    ensureToken: async () => 'access-token',
    trySilent: async () => 'access-token',
    forceRefresh: async () => null,
    refreshSilent: async () => null,
    ensureAuthenticated: async () => undefined,
    cancel: async () => undefined,
    currentUser: () => null,
    isConfigured: () => true,
  },
}));

import { registerApiCalls } from '../core/connection';
import { viewStore } from '../core/store';
import type { TimerSnapshot } from '../core/timer_types';
import { requestRow } from '../core/testing/request_row';
import { initialViewState, type RequestRow, type ViewState } from '../core/view_state';
import { AddDialog } from './AddDialog';
import { DayCalendar } from './DayCalendar';
import { FinishDialog } from './FinishDialog';
import { SendDialog } from './SendDialog';

const timer: TimerSnapshot = {
  computedAtEpochMs: 1,
  runningSinceEpochMs: null,
  notMeasuringSinceEpochMs: null,
  awaySinceEpochMs: null,
  paused: false,
  dayCapSeconds: null,
  items: [],
  idle: null,
  away: null,
  pause: null,
};

function setRows(...requests: RequestRow[]): void {
  act(() => {
    viewStore.receive({ ...initialViewState(), connection: 'online', requests } satisfies ViewState);
  });
}

let root: HTMLElement;
const show = (vnode: preact.ComponentChild): void => void act(() => render(vnode, root));
const $ = (selector: string): HTMLElement | null => root.querySelector(selector);
const click = (selector: string): void => void act(() => $(selector)!.click());
function slide(selector: string, value: number): void {
  const input = $(selector) as HTMLInputElement;
  act(() => {
    input.value = String(value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
function type(selector: string, text: string): void {
  const field = $(selector) as HTMLTextAreaElement;
  act(() => {
    field.value = text;
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Everything this window sent, in order: events by name, server requests by path. */
function traffic(): string[] {
  const events = fake.emitted
    .filter((e) => e.event !== 'vx:request')
    .map((e) =>
      e.event === 'vx:action'
        ? `action ${(e.payload as { name: string }).name} ${JSON.stringify((e.payload as { args: Record<string, unknown> }).args, (k, v) => (k === 'timer' ? '…' : v))}`
        : `${e.event}`,
    );
  return events;
}
const submitted = () =>
  fake.callsOf('http_request').map((c) => JSON.parse((c.args as { body: string }).body) as { entries: unknown[] });

async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 50; i++) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

/** The owner's flushes and the server's requests, in the order they happened. */
let order: string[] = [];

// The API client's named calls, as the page's entry registers them.
beforeAll(() => registerApiCalls());

beforeEach(() => {
  fake.reset();
  order = [];
  viewStore.setRole('mirror');
  // The owner answers a flush at once, as the strip window does.
  void fake.module.listen('vx:flush-edits', (payload) => {
    order.push('owner flushed');
    fake.deliver('vx:edits-flushed', { token: (payload as { token: unknown }).token });
  });
  fake.on('http_request', () => {
    order.push('submitted');
    return { status: 200, body: JSON.stringify({ timer }) };
  });
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

describe('SendDialog', () => {
  const props = () => ({ onClose: vi.fn(), onCal: vi.fn(), bare: true });

  it('sends the included rows in one submission after the owner settled its edits, then closes', async () => {
    setRows(requestRow('1', 600), requestRow('2', 300), requestRow('3', 120));
    const p = props();
    show(<SendDialog {...p} />);
    click('[data-row="2"] [data-part=include]');
    slide('[data-row="3"] [data-part=slider]', 100);
    type('textarea', ' hotovo ');
    expect($('[data-part=summary]')!.textContent).toBe('Odešle se 11:40 · 2 požadavků');
    click('[data-action=send]');
    expect($('[data-action=send]')!.textContent).toBe('Odesílám…');
    await settle();
    expect(submitted().map((b) => b.entries)).toEqual([
      [
        { itemId: 1, seconds: 600, finish: false, description: 'hotovo' },
        { itemId: 3, seconds: 100, finish: false, description: 'hotovo' },
      ],
    ]);
    expect(fake.emitted.find((e) => e.event === 'vx:flush-edits')!.payload).toMatchObject({ submitting: [1, 3] });
    expect(order).toEqual(['owner flushed', 'submitted']);
    expect(traffic()).toEqual(['vx:flush-edits', 'action applyTimer {"timer":"…"}', 'vx:submit-end']);
    expect(p.onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['"Odeslat"', '[data-action=send]', ['action setAbsolute {"id":"1","seconds":0}', 'action setAbsolute {"id":"3","seconds":0}']],
    ['"Odeslat a ukončit"', '[data-action=send-finish]', ['action removeByTno {"tno":"T1"}', 'action removeByTno {"tno":"T3"}']],
  ])('after "Vynulovat", %s submits nothing, clears every included row and closes', async (_name, button, cleared) => {
    setRows(requestRow('1', 600), requestRow('2', 300), requestRow('3', 120));
    const p = props();
    show(<SendDialog {...p} />);
    click('[data-row="2"] [data-part=include]');
    click('[data-action=zero]');
    click(button);
    await settle();
    expect(fake.callsOf('http_request')).toEqual([]);
    expect(traffic()).toEqual(cleared);
    expect(p.onClose).toHaveBeenCalledTimes(1);
  });

  it("a row's own send at zero only sets its time to 0 and keeps the dialog open", async () => {
    setRows(requestRow('1', 600), requestRow('2', 300));
    const p = props();
    show(<SendDialog {...p} />);
    slide('[data-row="2"] [data-part=slider]', 0);
    click('[data-row="2"] [data-action=row-send]');
    await settle();
    expect(traffic()).toEqual(['action setAbsolute {"id":"2","seconds":0}']);
    expect(p.onClose).not.toHaveBeenCalled();
  });

  it('keeps the dialog open with the server text on a refusal, and enables the buttons again', async () => {
    fake.on('http_request', () => ({
      status: 400,
      body: JSON.stringify({ type: 'about:blank', title: 'Bad Request', detail: 'Den je uzavřený.' }),
    }));
    setRows(requestRow('1', 600));
    const p = props();
    show(<SendDialog {...p} />);
    click('[data-action=send-finish]');
    await settle();
    expect($('[data-part=error]')!.textContent).toBe('Den je uzavřený.');
    expect(($('[data-action=send-finish]') as HTMLButtonElement).disabled).toBe(false);
    expect(p.onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['one row of 1e308 s', [1e308]],
    ['two rows of 1e308 s', [1e308, 1e308]],
    ['rows of 1e308, -1e308 and 60 s', [1e308, -1e308, 60]],
  ])('shows the server\'s absurd amounts bounded: %s', (_label, held) => {
    setRows(...held.map((h, i) => requestRow(String(i + 1), h)));
    show(<SendDialog {...props()} />);
    expect(root.textContent).not.toMatch(/Infinity|NaN|\d[eE][+-]?\d/);
    expect(root.textContent).toContain('99999:59:59');
  });

  it('counts a touched amount above the time left as all of it', () => {
    setRows(requestRow('1', 600));
    show(<SendDialog {...props()} />);
    slide('[data-row="1"] [data-part=slider]', 500);
    setRows(requestRow('1', 200));
    expect($('[data-row="1"] [data-part=amount]')!.textContent).toBe('3:20');
  });
});

describe('FinishDialog', () => {
  it.each([
    ['at zero, "Zahodit" removes the request without a submission', 0, 'Zahodit', [], ['action removeByTno {"tno":"T4"}']],
    [
      'at 1 s, "Odeslat a ukončit" sends that second and finishes',
      1,
      'Odeslat a ukončit',
      [[{ itemId: 4, seconds: 1, finish: true }]],
      ['vx:flush-edits', 'action applyTimer {"timer":"…"}', 'vx:submit-end'],
    ],
  ])('with the amount %s', async (_name, amount, label, entries, sent) => {
    setRows(requestRow('4', 900));
    const onClose = vi.fn();
    show(<FinishDialog id="4" onClose={onClose} onCal={() => undefined} bare />);
    slide('[data-part=slider]', amount);
    expect($('[data-action=send]') !== null).toBe(amount > 0);
    expect($('[data-action=main]')!.textContent).toBe(label);
    click('[data-action=main]');
    await settle();
    expect(submitted().map((b) => b.entries)).toEqual(entries);
    expect(traffic()).toEqual(sent);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('"Vynulovat" sets the amount to zero', () => {
    setRows(requestRow('4', 900));
    show(<FinishDialog id="4" onClose={() => undefined} onCal={() => undefined} bare />);
    click('[data-action=zero]');
    expect($('[data-part=amount]')!.textContent).toBe('0:00');
    expect($('[data-action=main]')!.textContent).toBe('Zahodit');
  });

  it('keeps its names when the request leaves the timer; "Zahodit" then only closes', async () => {
    setRows(requestRow('4', 900));
    const onClose = vi.fn();
    show(<FinishDialog id="4" onClose={onClose} onCal={() => undefined} bare />);
    setRows();
    expect($('[data-part=project]')!.textContent).toBe('Projekt 4');
    expect($('[data-part=unlogged]')!.textContent).toBe('nezalog. 0:00');
    click('[data-action=main]');
    await settle();
    expect(traffic()).toEqual([]);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('renders nothing for a row that is not in the timer when it opens', () => {
    setRows(requestRow('4', 900));
    show(<FinishDialog id="5" onClose={() => undefined} onCal={() => undefined} bare />);
    expect(root.innerHTML).toBe('');
  });
});

describe('AddDialog', () => {
  it.each([
    [404, 'Tenhle brix plán a helpdesk Chronodecku ještě nenabízí – „Znám číslo" funguje.'],
    [500, 'Plán a helpdesk se z brixu nepodařilo načíst.'],
  ])('an overview answered %i shows its text, and the panes their empty texts', async (status, text) => {
    fake.on('http_request', () => ({ status, body: JSON.stringify({ type: 'about:blank', title: 'x', status }) }));
    setRows();
    show(<AddDialog onClose={() => undefined} bare />);
    await settle();
    expect(fake.callsOf('http_request').map((c) => `${String(c.args.method)} ${String(c.args.url)}`)).toEqual([
      expect.stringMatching(/^GET .*\/api\/ext\/v1\/me\/work$/),
    ]);
    expect($('[data-part=error]')!.textContent).toBe(text);
    expect($('[data-pane=plan]')!.textContent).toContain('Žádné naplánované úkoly');
    expect($('[data-pane=helpdesk]')!.textContent).toContain('Vše aktivováno');
  });
});

describe('DayCalendar', () => {
  const cell = (date: string) => `[data-date="${date}"]`;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-12-16T10:00:00'));
  });
  afterEach(() => vi.useRealTimers());

  it('refuses to remove the only day with a warning; a click on another past day adds it and clears the warning', () => {
    setRows(requestRow('4', 3_600, { days: [{ date: '2026-12-14', weight: 1 }] }));
    show(<DayCalendar id="4" onClose={() => undefined} bare />);
    click(cell('2026-12-14'));
    expect($('[data-part=status]')!.textContent).toBe('Musí zůstat aspoň jeden den');
    click(cell('2026-12-17'));
    expect(traffic()).toEqual([]);
    click(cell('2026-12-16'));
    expect($('[data-part=status]')!.textContent).toBe('Nejvíce 1h za den');
    expect(traffic()).toEqual(['action toggleDay {"id":"4","date":"2026-12-16"}']);
  });

  it('turns the wheel into weight steps over active days only', () => {
    setRows(requestRow('4', 3_600, { days: [{ date: '2026-12-14', weight: 1 }] }));
    show(<DayCalendar id="4" onClose={() => undefined} bare />);
    const wheel = (date: string, deltaY: number) =>
      act(() => void $(cell(date))!.dispatchEvent(new WheelEvent('wheel', { deltaY, bubbles: true, cancelable: true })));
    wheel('2026-12-14', -120);
    wheel('2026-12-14', 0);
    wheel('2026-12-15', -120);
    expect(traffic()).toEqual([
      'action adjustDayWeight {"id":"4","date":"2026-12-14","delta":0.25}',
      'action adjustDayWeight {"id":"4","date":"2026-12-14","delta":-0.25}',
    ]);
  });
});
