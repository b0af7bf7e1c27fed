// @vitest-environment jsdom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// The program as these views see it: every command, emitted event and window
// operation is recorded in order; events can be delivered as the host would.
const host = vi.hoisted(() => {
  const log: string[] = [];
  const emitted: Array<[string, unknown]> = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const record = (text: string) => async () => void log.push(text);
  return {
    log,
    emitted,
    deliver(event: string, payload: unknown = null) {
      for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
    },
    module: {
      insideFramework: true,
      invoke: async (cmd: string, args: Record<string, unknown> = {}) => {
        log.push(Object.keys(args).length ? `${cmd} ${JSON.stringify(args)}` : cmd);
        return null;
      },
      emit: async (event: string, payload: unknown = null) => void emitted.push([event, payload]),
      emitJson: async () => 0,
      listen: async (event: string, handler: (payload: unknown) => void) => {
        if (!listeners.has(event)) listeners.set(event, new Set());
        listeners.get(event)!.add(handler);
        return () => void listeners.get(event)!.delete(handler);
      },
      currentWindow: () => ({ show: record('window show'), hide: record('window hide') }),
      displaysChangedEvent: 'vx:displays-changed',
    },
  };
});
vi.mock('../platform', () => host.module);
const geometry = vi.hoisted(() => ({ log: [] as string[] }));
vi.mock('../kit/window_geometry', () => ({
  placeAtEdge: async (el: HTMLElement) => void geometry.log.push(`placeAtEdge ${el.dataset.view}`),
  placeHotspot: async (el: HTMLElement) => void geometry.log.push(`placeHotspot ${el.dataset.strip}`),
  coverWorkArea: async () => void geometry.log.push('coverWorkArea'),
  startTopmostReassert: () => {
    geometry.log.push('reassert start');
    return () => geometry.log.push('reassert stop');
  },
}));
const signIn = vi.hoisted(() => ({ login: vi.fn() }));
vi.mock('../core/session', () => ({ requestReconnect: vi.fn() }));
// The panel's own update check has tests of its own.
vi.mock('../core/update', () => ({ checkForUpdate: async () => null, updateCheckIntervalMs: 3_600_000 }));
vi.mock('../core/auth', () => ({ auth: { isConfigured: () => true, ensureAuthenticated: () => signIn.login() } }));

import { updateSettings } from '../core/settings';
import { viewStore } from '../core/store';
import { initialViewState, type ViewState } from '../core/view_state';
import type { RequestRow } from '../core/timer_types';
import { rowColor } from '../kit/row_color';
import { pulseOpacity } from '../kit/stepped_pulse';
import { AlertWindow, blink } from './AlertWindow';
import { PanelWindow } from './PanelWindow';
import { boxSizeChange, oneAtATime } from './placement';
import { StripWindow } from './StripWindow';

function row(id: string, status: RequestRow['status'], held: number, texts: Partial<RequestRow> = {}): RequestRow {
  return {
    id,
    tno: `T${id}`,
    project: `P${id}`,
    desc: `Req ${id}`,
    task: `Task ${id}`,
    held,
    logged: 0,
    days: [],
    status,
    url: '',
    solved: false,
    ...texts,
  };
}

function showState(patch: Partial<ViewState>): void {
  act(() => {
    viewStore.receive({ ...initialViewState(), connection: 'online', ...patch });
  });
}

let root: HTMLDivElement;
beforeEach(() => {
  viewStore.setRole('mirror');
  showState({});
  host.log.length = 0;
  host.emitted.length = 0;
  geometry.log.length = 0;
  updateSettings({ stripTimeScope: 'total', hotspotShowDelayMs: 0, panelHideDelayMs: 50 });
  host.emitted.length = 0;
  root = document.createElement('div');
  document.body.appendChild(root);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
});

const q = <E extends Element = HTMLElement>(selector: string) => root.querySelector<E & HTMLElement>(selector);
const texts = (selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);
const actions = () => host.emitted.filter(([e]) => e === 'vx:action').map(([, p]) => p);

describe('strip', () => {
  it.each<[string, 'total' | 'active', Partial<ViewState>, string, string, number, string | null]>([
    [
      'active scope: the active time, the total in the tooltip',
      'active', { requests: [row('1', 'active', 95), row('2', 'paused', 4_000)] },
      '1:35', 'Jen aktivní požadavky · celkem nezalogováno 1:08:15', 0, null,
    ],
    [
      'total scope: the total, the active time in the tooltip',
      'total', { requests: [row('1', 'active', 95), row('2', 'paused', 4_000)] },
      '1:08:15', 'Celkem nezalogováno · jen aktivní 1:35', 0, null,
    ],
    [
      'paused: the time framed by two marks',
      'total', { paused: true, requests: [row('1', 'active', 61)] },
      '1:01', 'Celkem nezalogováno · jen aktivní 1:01', 2, null,
    ],
    [
      'no active row: marks and the notice in place of rows',
      'total', { requests: [row('1', 'paused', 30)] },
      '0:30', 'Celkem nezalogováno · jen aktivní 0:00', 2, 'žádný aktivní požadavek',
    ],
  ])('%s', (_name, stripTimeScope, state, shown, tooltip, marks, notice) => {
    updateSettings({ stripTimeScope });
    showState(state);
    act(() => render(<StripWindow />, root));
    expect(q('[data-strip="shown"]')!.textContent).toBe(shown);
    expect(q('[data-strip="time"]')!.title).toBe(tooltip);
    expect(root.querySelectorAll('[data-mark="pause"]')).toHaveLength(marks);
    expect(q('[data-strip="none"]')?.textContent ?? null).toBe(notice);
  });

  it('lists only active rows, coloured by their index in the requests, texts joined by " | "', () => {
    const requests = [
      ...['0', '1', '2', '3', '4', '5', '6'].map((id) => row(id, 'paused', 1)),
      row('7', 'active', 5),
      row('8', 'active', 5, { project: ' ', desc: '', task: '' }),
    ];
    showState({ requests });
    act(() => render(<StripWindow />, root));
    expect([...root.querySelectorAll('[data-strip-row]')].map((e) => [e.getAttribute('data-strip-row'), e.textContent])).toEqual([
      ['7', 'P7 | Req 7 | Task 7'],
      ['8', ''],
    ]);
    const dot = q('[data-strip-row="7"] [data-dot]')!;
    expect(dot.style.background).toBe(hexToRgb(rowColor(1)));
  });

  it('places strip then hotspot at mount and on each placement event, and reasserts while mounted', async () => {
    act(() => render(<StripWindow />, root));
    await act(async () => undefined);
    expect(geometry.log.filter((l) => l !== 'reassert start')).toEqual(['placeAtEdge StripWindow', 'placeHotspot time']);
    expect(geometry.log).toContain('reassert start');
    geometry.log.length = 0;
    // Once-a-second renders do not re-place.
    showState({ requests: [row('1', 'active', 2)] });
    showState({ requests: [row('1', 'active', 3)] });
    await act(async () => undefined);
    expect(geometry.log).toEqual([]);
    for (const event of ['vx:reset-positions', 'vx:overlay-reapply', 'vx:displays-changed']) host.deliver(event);
    await act(async () => undefined);
    // One placement at a time, strip before its hotspot; the events that came
    // while one ran are served by one more placement after it.
    await vi.waitFor(() => expect(geometry.log).toEqual([
      'placeAtEdge StripWindow', 'placeHotspot time', 'placeAtEdge StripWindow', 'placeHotspot time',
    ]));
    geometry.log.length = 0;
    act(() => render(null, root));
    host.deliver('vx:reset-positions');
    expect(geometry.log).toEqual(['reassert stop']);
  });
});

it('runs placements one at a time: the strip and its hotspot of an older placement never land after a newer one', async () => {
  const serial = oneAtATime();
  const moves: string[] = [];
  let releaseFirst: () => void = () => undefined;
  const slowFirst = new Promise<void>((resolve) => (releaseFirst = resolve));
  let width = 760;
  const place = (wait: Promise<void> | null) => async () => {
    const seen = width;
    moves.push(`strip ${seen}`);
    if (wait) await wait;
    moves.push(`hotspot ${seen}`);
  };
  const first = serial(place(slowFirst));
  width = 199;
  void serial(place(null));
  const third = serial(place(null));
  releaseFirst();
  await Promise.all([first, third]);
  // The two asked for meanwhile run once, after the first, with the box as it is then.
  expect(moves).toEqual(['strip 760', 'hotspot 760', 'strip 199', 'hotspot 199']);
});

describe('boxSizeChange', () => {
  it('passes a box only when its size rounded up to whole pixels changes', () => {
    const changed = boxSizeChange();
    const boxes: Array<[number, number, boolean]> = [
      [700.2, 23.2, true],
      [700.9, 23.9, false],
      [701, 24, false],
      [701.1, 24, true],
      [701.1, 24, false],
      [40, 24, true],
    ];
    expect(boxes.map(([w, h]) => changed(w, h))).toEqual(boxes.map(([, , c]) => c));
  });
});

describe('panel', () => {
  function mountPanel(state: Partial<ViewState>) {
    showState(state);
    act(() => render(<PanelWindow />, root));
    host.log.length = 0;
  }

  // Segments as left:width:opacity; a paused row's segment and dot are faded.
  it.each<[string, Array<[number, RequestRow['status']]>, string[], string[], string]>([
    ['three rows of 30, 30 and 40 s', [[30, 'active'], [30, 'active'], [40, 'active']], ['0%:30%:1', '30%:30%:1', '60%:40%:1'], ['30%', '30%', '40%'], '1:40'],
    ['a paused row of 70 s after an active one of 30 s', [[30, 'active'], [70, 'paused']], ['0%:30%:1', '30%:70%:0.4'], ['30%', '70%'], '1:40'],
    ['a row of 0 s with nothing unlogged', [[0, 'active']], ['0%:0%:1'], ['0%'], '0:00'],
    ['no rows', [], [], [], '0:00'],
  ])('share bar and shares: %s', (_name, rows, segments, shares, total) => {
    mountPanel({ requests: rows.map(([held, status], i) => row(String(i), status, held)) });
    const styles = (selector: string) => [...root.querySelectorAll<HTMLElement>(selector)].map((e) => e.style);
    expect(styles('[data-segment]').map((s) => `${s.left}:${s.width}:${s.opacity}`)).toEqual(segments);
    expect(styles('[data-panel-row] [data-dot]').map((s) => s.opacity)).toEqual(segments.map((s) => s.split(':')[2]));
    expect(texts('[data-row-share]')).toEqual(shares);
    expect(q('[data-panel="total"]')!.textContent).toBe(total);
  });

  it('a held time past any real amount shows bounded; the row and the other rows keep their texts', () => {
    mountPanel({ requests: [row('1', 'active', 1e308), row('2', 'active', 95)] });
    expect(texts('[data-row-held]')).toEqual(['99999:59:59', '1:35']);
    expect(q('[data-panel="total"]')!.textContent).toBe('99999:59:59');
    expect(q('[data-panel="active"]')!.textContent).toBe('(99999:59:59)');
    expect(q('[data-panel-row="1"] [data-row-texts]')!.textContent).toContain('Req 1');
  });

  it('shares of absurd amounts stay within 0 to 100 %', () => {
    mountPanel({ requests: [row('1', 'active', 1e308), row('2', 'active', -1e308), row('3', 'active', 60)] });
    expect(texts('[data-row-share]')).toEqual(['100%', '0%', '100%']);
  });

  it.each<[string, Partial<ViewState>, string, boolean, string, boolean]>([
    ['running', { requests: [row('1', 'active', 5)] }, 'Loguje se', false, 'Pauza', false],
    ['paused', { paused: true, requests: [row('1', 'active', 5)] }, 'Pozastaveno', false, 'Pokračovat', true],
    ['no rows', {}, 'Žádný aktivní požadavek', true, 'Pokračovat', true],
  ])('status and footer: %s', (_name, state, label, disabled, pauseText, snoozeBox) => {
    mountPanel(state);
    expect(q('[data-panel="status-label"]')!.textContent).toBe(label);
    const pause = q<HTMLButtonElement>('[data-panel="pause"]')!;
    expect([pause.textContent, pause.disabled, pause.style.opacity]).toEqual([pauseText, disabled, disabled ? '0.45' : '1']);
    expect(q('[data-panel="snooze"]') !== null).toBe(snoozeBox);
  });

  it('snooze box: the countdown and one button per length, each running the snooze', () => {
    mountPanel({ paused: true, requests: [row('1', 'active', 5)], snoozeUntil: Date.now() + 61_000 });
    expect(q('[data-panel="snooze-left"]')!.textContent).toBe('zbývá 1:01');
    expect(texts('[data-snooze]')).toEqual(['5m', '10m', '20m', '30m', '60m']);
    act(() => q('[data-snooze="20"]')!.click());
    expect(actions()).toEqual([{ name: 'snooze', args: { minutes: 20 } }]);
  });

  it('row controls: open, pause, resume, run alone, finish', () => {
    mountPanel({ requests: [row('1', 'active', 5), row('2', 'paused', 5), row('3', 'historical', 9)] });
    expect([...root.querySelectorAll('[data-panel-row]')].map((r) => r.getAttribute('data-panel-row'))).toEqual(['1', '2']);
    expect(q('[data-panel-row="1"] [data-row-texts]')!.title).toBe('P1 · Req 1 · Task 1');
    act(() => q('[data-panel-row="1"] [data-row-open]')!.click());
    act(() => q('[data-panel-row="1"] [data-row-pause]')!.click());
    act(() => q('[data-panel-row="2"] [data-part="main"]')!.click());
    act(() => q('[data-panel-row="2"] [data-part="solo"]')!.click());
    act(() => q('[data-panel-row="2"] [data-row-finish]')!.click());
    expect(actions()).toEqual([
      { name: 'pauseRow', args: { id: '1' } },
      { name: 'resumeRow', args: { id: '2' } },
      { name: 'soloRow', args: { id: '2' } },
    ]);
    expect(host.emitted.filter(([e]) => e === 'open-finish')).toEqual([['open-finish', { id: '2' }]]);
    expect(host.log).toEqual(['open_request {"tno":"T1"}', 'hide_panel']);
  });

  it.each<[ViewState['connection'], boolean]>([
    ['signedOut', true],
    ['connecting', false],
    ['online', false],
  ])('sign-in card while %s: %s', async (connection, shown) => {
    signIn.login.mockResolvedValue({ id: 1 });
    mountPanel({ connection });
    const card = q('[data-kit="warning-card"]');
    expect(card !== null).toBe(shown);
    if (!card) return;
    await act(async () => card.querySelector('button')!.click());
    expect(host.log).toEqual(['hide_panel']);
    expect(signIn.login).toHaveBeenCalled();
  });

  it('hides after the hide delay when the mouse leaves, not when it comes back in time or is pinned', async () => {
    vi.useFakeTimers();
    mountPanel({ requests: [row('1', 'active', 5)] });
    const box = q('[data-view="PanelWindow"]')!;
    const leave = () => act(() => void box.dispatchEvent(new MouseEvent('mouseleave')));
    const enter = () => act(() => void box.dispatchEvent(new MouseEvent('mouseenter')));
    leave();
    await vi.advanceTimersByTimeAsync(49);
    enter();
    await vi.advanceTimersByTimeAsync(100);
    expect(host.log).toEqual([]);
    leave();
    await vi.advanceTimersByTimeAsync(50);
    expect(host.log).toEqual(['hide_panel']);

    host.log.length = 0;
    const pin = () => q('[data-panel="pin"]')!;
    const unpinnedTitle = 'Přišpendlit — panel zůstane otevřený';
    expect(pin().title).toBe(unpinnedTitle);
    act(() => pin().click());
    expect(pin().title).toBe('Odepnout — panel se zase skryje po odjetí myší');
    leave();
    await vi.advanceTimersByTimeAsync(1_000);
    act(() => pin().click());
    expect(pin().title).toBe(unpinnedTitle);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(host.log).toEqual([]);
    leave();
    await vi.advanceTimersByTimeAsync(50);
    expect(host.log).toEqual(['hide_panel']);
  });

  it('a row sent from a pinned panel hides it and keeps the pin; the footer unpins', async () => {
    mountPanel({ requests: [row('1', 'active', 5)] });
    act(() => q('[data-panel="pin"]')!.click());
    act(() => q('[data-row-finish]')!.click());
    expect(q('[data-panel="pin"]')!.getAttribute('aria-pressed')).toBe('true');
    act(() => q('[data-panel="send"]')!.click());
    expect(q('[data-panel="pin"]')!.getAttribute('aria-pressed')).toBe('false');
    act(() => q('[data-panel="add"]')!.click());
    act(() => q('[data-panel="open-app"]')!.click());
    expect(host.log).toEqual(['hide_panel', 'hide_panel', 'hide_panel', 'show_main', 'hide_panel']);
    expect(host.emitted.map(([e]) => e).filter((e) => e.startsWith('open-'))).toEqual(['open-finish', 'open-send', 'open-add']);
  });

  it('places its box at mount and on each placement event', async () => {
    mountPanel({});
    await act(async () => undefined);
    host.deliver('vx:overlay-reapply');
    await act(async () => undefined);
    expect(geometry.log).toEqual(['placeAtEdge PanelWindow', 'placeAtEdge PanelWindow']);
  });
});

describe('alert', () => {
  const need = (needed: boolean) => act(() => host.deliver('vx:alert-needed', needed));

  it('asks the owner at mount, shows 350 ms after the alert is due, covering the work area first, and hides when it is not', async () => {
    vi.useFakeTimers();
    act(() => render(<AlertWindow />, root));
    await act(async () => undefined);
    expect(host.emitted.map(([e]) => e)).toEqual(['vx:alert-needed-request']);
    expect(host.log).toEqual(['window hide']);
    expect(q('[data-view="AlertWindow"]')).toBeNull();
    need(true);
    const lines = () => [...root.querySelectorAll<HTMLElement>('[data-alert-edge]')];
    expect(lines().map((e) => e.dataset.alertEdge)).toEqual(['top', 'bottom', 'left', 'right']);
    expect(root.querySelectorAll('[data-alert-glow]')).toHaveLength(4);
    const opacity = () => lines().map((e) => e.style.opacity);
    const faint = opacity();
    await vi.advanceTimersByTimeAsync(349);
    expect(host.log).toEqual(['window hide']);
    await vi.advanceTimersByTimeAsync(1);
    expect([geometry.log, host.log]).toEqual([['coverWorkArea'], ['window hide', 'window show']]);
    await vi.advanceTimersByTimeAsync(blink.cycleMs / 2 - 350);
    expect(opacity()).not.toEqual(faint);
    // The glow blinks with the lines, step for step.
    const glows = () => [...root.querySelectorAll<HTMLElement>('[data-alert-glow]')].map((e) => e.style.opacity);
    expect(glows()).toEqual(opacity());
    await vi.advanceTimersByTimeAsync(blink.cycleMs / blink.steps);
    expect(glows()).toEqual(opacity());
    expect(glows()).not.toEqual(faint);
    need(false);
    expect(host.log).toEqual(['window hide', 'window show', 'window hide']);
  });

  it.each([
    [0, 0.15],
    [blink.cycleMs / 4, 0.55],
    [blink.cycleMs / 2, 0.95],
    [blink.cycleMs, 0.15],
    [-blink.cycleMs / 4, 0.55],
  ])('blinks between faint and strong: at %d ms the opacity is %d', (ms, expected) => {
    expect(pulseOpacity(blink, ms)).toBeCloseTo(expected, 6);
  });

  it('never shows when the need ends within 350 ms', async () => {
    vi.useFakeTimers();
    act(() => render(<AlertWindow />, root));
    await act(async () => undefined);
    need(true);
    await vi.advanceTimersByTimeAsync(200);
    need(false);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(host.log.filter((l) => l === 'window show')).toEqual([]);
    expect(geometry.log).toEqual([]);
  });

  it('covers the work area again on a placement event only while needed, without hiding', async () => {
    act(() => render(<AlertWindow />, root));
    await act(async () => undefined);
    host.deliver('vx:overlay-reapply');
    expect(geometry.log).toEqual([]);
    need(true);
    host.log.length = 0;
    host.deliver('vx:displays-changed');
    expect(geometry.log).toEqual(['coverWorkArea']);
    expect(host.log).toEqual([]);
  });
});

function hexToRgb(hex: string): string {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${n >> 16}, ${(n >> 8) & 255}, ${n & 255})`;
}
