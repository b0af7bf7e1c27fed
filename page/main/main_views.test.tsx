// @vitest-environment jsdom
// The main window's views in a mirror window: what they show and the actions
// they send to the owner (as `vx:action`).
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from '../core/testing/fake_platform';

// The main window's own window operations are recorded as calls named after them.
vi.mock('../platform', async () => {
  const { fakePlatform } = await import('../core/testing/fake_platform');
  const geometry = await import('../platform/geometry');
  const record = (cmd: string) => async (args?: unknown) => void fakePlatform.calls.push({ cmd, args: { value: args } });
  const display = { name: 'Xvfb', position: { x: 0, y: 0 }, size: { width: 2560, height: 1440 }, scaleFactor: 2 };
  return {
    ...fakePlatform.module,
    ...geometry,
    currentWindow: () => ({
      setTitle: async (title: string) => void fakePlatform.calls.push({ cmd: 'set_title', args: { title } }),
      hide: record('hide'),
      show: record('show'),
      setFocus: record('set_focus'),
      setSize: record('set_size'),
      setPosition: record('set_position'),
      onMoved: async () => () => undefined,
      onResized: async () => () => undefined,
    }),
    findWindow: () => null,
    currentMonitor: async () => display,
    primaryMonitor: async () => display,
    availableMonitors: async () => [display],
    dragRegionMouseDown: () => undefined,
  };
});

const signIn = vi.hoisted(() => ({
  ensureToken: vi.fn(async () => 'access-token'),
  ensureAuthenticated: vi.fn(),
  trySilent: vi.fn(async () => null),
  refreshUser: vi.fn(async () => null as unknown),
  cancel: vi.fn(async () => undefined),
  logout: vi.fn(async () => undefined),
  currentUser: () => null,
  isConfigured: () => true,
}));
vi.mock('../core/auth', () => ({ auth: signIn }));

import { registerApiCalls } from '../core/connection';
import { viewStore } from '../core/store';
import { requestRow } from '../core/testing/request_row';
import { initialViewState, type RequestRow, type ViewState } from '../core/view_state';
import { DayEditor } from './DayEditor';
import { HistoryList } from './HistoryList';
import { MainRequestRow } from './MainRequestRow';
import { MainWindow } from './MainWindow';
import { IdleCard, PauseCard, SnoozeCard } from './ResolutionCards';
import { RowContextMenu } from './RowContextMenu';

const row = (id: string, held: number, patch: Partial<RequestRow> = {}): RequestRow =>
  requestRow(id, held, { status: 'active', ...patch });

const state = (patch: Partial<ViewState> = {}): ViewState => ({ ...initialViewState(), connection: 'online', ...patch });

let root: HTMLElement;

function show(vnode: preact.ComponentChild): void {
  act(() => render(vnode, root));
}

const $ = (selector: string): HTMLElement | null => root.querySelector(selector);
const $$ = (selector: string): HTMLElement[] => [...root.querySelectorAll<HTMLElement>(selector)];
const click = (selector: string): void => {
  act(() => $(selector)!.click());
};

function slide(selector: string, value: number): void {
  const input = $(selector) as HTMLInputElement;
  act(() => {
    input.value = String(value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** The actions this window sent to the owner. */
const actions = () => fake.emitted.filter((e) => e.event === 'vx:action').map((e) => e.payload);

async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 50; i++) await Promise.resolve();
  });
}

// The API client's named calls, as the page's entry registers them.
beforeAll(() => registerApiCalls());

beforeEach(() => {
  fake.reset();
  localStorage.clear();
  viewStore.setRole('mirror');
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
});

describe('MainRequestRow', () => {
  const props = { total: 400, index: 0, onFinish: () => undefined, onCal: () => undefined, onMenu: () => undefined };

  it('a share drag sends each value as a share; with nothing unlogged the share reads 0 %', () => {
    show(<MainRequestRow {...props} r={row('7', 100)} editing={false} onEdit={() => undefined} />);
    expect($('[data-share-percent]')!.textContent).toBe('25%');
    slide('[data-share]', 60);
    slide('[data-share]', 65);
    expect(actions()).toEqual([
      { name: 'redistribute', args: { id: '7', share: 0.6 } },
      { name: 'redistribute', args: { id: '7', share: 0.65 } },
    ]);
    show(<MainRequestRow {...props} total={0} r={row('7', 0)} editing={false} onEdit={() => undefined} />);
    expect($('[data-share-percent]')!.textContent).toBe('0%');
    expect(($('[data-share]') as HTMLInputElement).value).toBe('0');
  });

  // Another row of -1e308 s leaves a total of 100; two rows of 1e308 s one past any number.
  it.each([
    [1e308, 100, '100%'],
    [-1e308, 100, '0%'],
    [1e308, Number.POSITIVE_INFINITY, '0%'],
  ])('a row holding %d s of a total of %d shows the share %s', (held, total, text) => {
    show(<MainRequestRow {...props} total={total} r={row('7', held)} editing={false} onEdit={() => undefined} />);
    expect($('[data-share-percent]')!.textContent).toBe(text);
  });

  it.each([
    [1, null],
    [3, '3'],
  ])('a row with %i days shows the badge %j', (days, badge) => {
    const list = Array.from({ length: days }, (_, i) => ({ date: `2026-12-1${i}`, weight: 1 }));
    show(<MainRequestRow {...props} r={row('7', 100, { days: list })} editing={false} onEdit={() => undefined} />);
    expect($('[data-days] [data-badge]')?.textContent ?? null).toBe(badge);
  });

  it('confirming the untouched total editor sends nothing, so time gathered meanwhile stays', () => {
    const onEdit = vi.fn();
    show(<MainRequestRow {...props} r={row('7', 100)} editing onEdit={onEdit} />);
    // The active row goes on gathering time while the editor is open.
    show(<MainRequestRow {...props} r={row('7', 160)} editing onEdit={onEdit} />);
    expect($('[data-total-value]')!.textContent).toBe('2:40');
    expect(($('[data-total]') as HTMLInputElement).max).toBe(String(160 + 28_800));
    click('[data-confirm]');
    expect(actions()).toEqual([]);
    expect(onEdit).toHaveBeenLastCalledWith(null);
  });

  it('confirming a moved total editor sends the chosen value; cancelling sends nothing', () => {
    const onEdit = vi.fn();
    show(<MainRequestRow {...props} r={row('7', 100)} editing onEdit={onEdit} />);
    slide('[data-total]', 90);
    click('[data-cancel]');
    expect(actions()).toEqual([]);
    slide('[data-total]', 3_700);
    click('[data-confirm]');
    expect(actions()).toEqual([{ name: 'setAbsolute', args: { id: '7', seconds: 3_700 } }]);
  });

  it('a paused row resumes or runs alone; an active row pauses', () => {
    show(<MainRequestRow {...props} r={row('7', 100, { status: 'paused' })} editing={false} onEdit={() => undefined} />);
    click('[data-part="main"]');
    click('[data-part="solo"]');
    show(<MainRequestRow {...props} r={row('8', 100)} editing={false} onEdit={() => undefined} />);
    click('[data-pause-row]');
    expect(actions()).toEqual([
      { name: 'resumeRow', args: { id: '7' } },
      { name: 'soloRow', args: { id: '7' } },
      { name: 'pauseRow', args: { id: '8' } },
    ]);
  });
});

describe('RowContextMenu', () => {
  it('discards a row without unsent time at once', () => {
    const onRemove = vi.fn();
    show(<RowContextMenu target={{ tno: 'T1', held: 0, x: 10, y: 10 }} onRemove={onRemove} onClose={() => undefined} />);
    click('[data-discard]');
    expect(onRemove).toHaveBeenCalledTimes(1);
  });

  it('asks first when unsent time would be lost, and sits inside the window near its edges', () => {
    const onRemove = vi.fn();
    const onClose = vi.fn();
    Object.assign(window, { innerWidth: 900, innerHeight: 640 });
    show(<RowContextMenu target={{ tno: 'T1', held: 3_661, x: 880, y: 600 }} onRemove={onRemove} onClose={onClose} />);
    const menu = $('[data-row-menu]')!;
    expect([menu.style.left, menu.style.top]).toEqual([`${900 - 236 - 8}px`, `${640 - 140}px`]);
    click('[data-discard]');
    expect(onRemove).not.toHaveBeenCalled();
    expect($('[data-confirming]')!.textContent).toContain('Neodeslaný čas 1:01:01 se ztratí. Opravdu zahodit?');
    click('[data-discard-confirm]');
    expect(onRemove).toHaveBeenCalledTimes(1);
    act(() => void $('[data-menu-layer]')!.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true })));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('HistoryList', () => {
  const history = Array.from({ length: 30 }, (_, i) => ({
    tno: `T${i + 1}`,
    project: '',
    desc: `Práce ${i + 1}`,
    task: null,
    logged: 600,
    completedDate: `2026-11-${String(30 - i).padStart(2, '0')}`,
    url: '',
    nodeId: i === 0 ? (undefined as unknown as number) : 500 + i,
  }));

  it.each([
    [20, [7, 20]],
    [21, [7, 21]],
    [30, [7, 21, 30]],
  ])('%i days show 7, then 14 more per press until all are shown: %j', (days, shown) => {
    show(<HistoryList s={state({ history: history.slice(0, days) })} />);
    for (const [press, count] of shown.entries()) {
      if (press > 0) click('[data-history-more]');
      expect($$('[data-history-day]').length).toBe(count);
      expect($('[data-history-more]')?.textContent ?? null).toBe(count < days ? 'Zobrazit více · další měsíc' : null);
    }
  });

  it('an entry without a node id has no start button', () => {
    show(<HistoryList s={state({ history })} />);
    expect($('[data-history-entry="T1"] [data-kit="solo-split"]')).toBeNull();
    expect($('[data-history-entry="T2"] [data-kit="solo-split"]')).not.toBeNull();
  });

  it('starts a task alone from the history and shows a failed start in the error banner', async () => {
    fake.on('http_request', () => {
      throw 'Could not connect to server';
    });
    show(<HistoryList s={state({ history })} />);
    click('[data-history-entry="T2"] [data-part="solo"]');
    await settle();
    const sent = fake.callsOf('http_request').map((c) => JSON.parse(c.args.body as string));
    expect(sent).toMatchObject([{ command: 'start', nodeId: 501, solo: true }]);
    expect(actions()).toEqual([{ name: 'showError', args: { message: 'brix je nedostupný – akce se neprovedla.' } }]);
  });

  it('says so when nothing was worked', () => {
    show(<HistoryList s={state()} />);
    expect(root.textContent).toBe('Za poslední dva měsíce žádné odpracované hodiny.');
  });
});

describe('resolution cards', () => {
  it.each([
    [100, { amount: 3_600 }, '−1:00:00'],
    [50, { amount: 1_800 }, '−30:00'],
  ])('the idle card at %i %% subtracts %j', (position, args, shown) => {
    show(<IdleCard idle={3_600} dayCount={2} onEdit={() => undefined} />);
    if (position !== 100) slide('[data-card-slider]', position);
    expect($('[data-amount]')!.textContent).toBe(shown);
    expect($('[data-badge]')!.textContent).toBe('2');
    click('[data-apply]');
    click('[data-leave]');
    expect(actions()).toEqual([
      { name: 'applyIdle', args },
      { name: 'dismissIdle', args: {} },
    ]);
  });

  it('the pause card of a stopped timer without time reads 0:00 and cannot add without an active row', () => {
    show(<PauseCard pause={0} live canAdd={false} dayCount={1} onEdit={() => undefined} />);
    expect($('[data-card="pause"]')!.textContent).toContain('Pauza 0:00');
    expect($('[data-explanation]')!.textContent).toBe('čas se teď nezapočítává');
    const apply = $('[data-apply]') as HTMLButtonElement;
    expect([apply.disabled, apply.title]).toEqual([true, 'Nejdřív aktivuj požadavek, do kterého se má čas přidat']);
    expect($('[data-badge]')).toBeNull();
  });

  const noActiveRow = 'Nejdřív aktivuj požadavek, do kterého se má čas přidat';
  it.each([
    [0, true, true, ''],
    [0, false, true, noActiveRow],
    [60, false, true, noActiveRow],
    [60, true, false, ''],
  ])('the pause card of %i s, an active row %s: "Přidat" disabled %s, title %j', (pause, canAdd, disabled, title) => {
    show(<PauseCard pause={pause} live={false} canAdd={canAdd} dayCount={1} onEdit={() => undefined} />);
    const apply = $('[data-apply]') as HTMLButtonElement;
    expect([apply.disabled, apply.style.opacity, apply.title]).toEqual([disabled, disabled ? '0.5' : '1', title]);
    click('[data-apply]');
    expect(actions()).toEqual(disabled ? [] : [{ name: 'applyPause', args: { amount: 60 } }]);
  });

  it('the snooze card counts down and offers the snooze lengths', () => {
    vi.useFakeTimers({ now: 1_000_000 });
    show(<SnoozeCard s={state({ paused: true, requests: [row('1', 5)], snoozeUntil: 1_000_000 + 600_000 - 1_000 })} />);
    expect($('[data-snooze-left]')!.textContent).toBe('upozornění odloženo · zbývá 9:59');
    expect($$('[data-snooze]').map((b) => b.textContent)).toEqual(['5m', '10m', '20m', '30m', '60m']);
    click('[data-snooze="20"]');
    expect(actions()).toEqual([{ name: 'snooze', args: { minutes: 20 } }]);
    show(<SnoozeCard s={state({ paused: true, snoozeUntil: 1_000_000 - 1 })} />);
    expect($('[data-snooze-left]')).toBeNull();
  });
});

describe('DayEditor', () => {
  const days = { '2026-12-12': 600, '2026-12-13': 1_200, '2026-12-14': 300 };

  it('lowers and deletes days and confirms the edited map', () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    show(<DayEditor title="Nečinnost po dnech" hint="h" color="red" days={days} onConfirm={onConfirm} onClose={onClose} />);
    expect($$('[data-editor-day]').map((d) => d.dataset.editorDay)).toEqual(['2026-12-14', '2026-12-13', '2026-12-12']);
    expect($('[data-editor-total]')!.textContent).toBe('35:00');
    slide('[data-editor-day="2026-12-13"] [data-day-slider]', 900);
    click('[data-editor-day="2026-12-12"] [data-delete-day]');
    expect($('[data-editor-total]')!.textContent).toBe('20:00');
    click('[data-confirm-days]');
    expect(onConfirm).toHaveBeenCalledWith({ '2026-12-13': 900, '2026-12-14': 300 });
    expect(onClose).toHaveBeenCalled();
  });

  it('keeps every day when closed without confirming, and shows when all were deleted', () => {
    const onConfirm = vi.fn();
    show(<DayEditor title="t" hint="h" color="red" days={{ '2026-12-14': 300 }} onConfirm={onConfirm} onClose={() => undefined} />);
    click('[data-delete-day]');
    expect($('[data-no-days]')!.textContent).toBe('Žádné dny — vše smazáno.');
    click('[data-close]');
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('a date that leaves the server keeps its edited value and its slider stops at 1', () => {
    const Editor = ({ current }: { current: Record<string, number> }) => (
      <DayEditor title="t" hint="h" color="red" days={current} onConfirm={() => undefined} onClose={() => undefined} />
    );
    show(<Editor current={days} />);
    show(<Editor current={{ '2026-12-14': 300 }} />);
    const slider = $('[data-editor-day="2026-12-12"] [data-day-slider]') as HTMLInputElement;
    expect(slider.max).toBe('1');
    expect($('[data-editor-day="2026-12-12"] [data-day-value]')!.textContent).toBe('10:00');
  });
});

describe('MainWindow', () => {
  function receive(s: ViewState): void {
    act(() => {
      viewStore.receive(JSON.parse(JSON.stringify(s)));
    });
  }

  async function mount(s: ViewState = state()): Promise<void> {
    receive(s);
    show(<MainWindow />);
    await settle();
  }

  const signedOutBanner = [
    'signed-out',
    'Nejsi přihlášený do brixu',
    'Stopky jsou v brixu – Chronodeck je ukazuje a ovládá. Přihlášení otevře prohlížeč.',
    'Přihlásit se',
  ];
  const offlineBanner = [
    'offline',
    'brix je nedostupný',
    'Stopky běží v brixu dál; zobrazený čas se srovná po připojení. Zkouším to znovu.',
    'Zkusit hned',
  ];
  it.each([
    ['signed out', state({ connection: 'signedOut' }), [signedOutBanner]],
    ['offline', state({ connection: 'offline' }), [offlineBanner]],
    [
      'offline with an error',
      state({ connection: 'offline', error: 'Položka už ve stopkách není.' }),
      [offlineBanner, ['error', 'Položka už ve stopkách není.', 'Zavřít']],
    ],
    ['online', state(), []],
  ])('banners while %s', async (_name, s, banners) => {
    await mount(s);
    // Each banner's kind, then the text of each of its innermost elements.
    const leaves = (banner: HTMLElement) =>
      [...banner.querySelectorAll('*')].filter((e) => e.childElementCount === 0).map((e) => e.textContent);
    expect($$('[data-banner]').map((b) => [b.dataset.banner, ...leaves(b)])).toEqual(banners);
  });

  it('counts the rows in the header and titles the window with the version and the user', async () => {
    signIn.refreshUser.mockResolvedValueOnce({ id: 1, name: '', email: 'jana@firma.cz' });
    await mount(state({ requests: [row('1', 10), row('2', 20, { status: 'paused' }), row('3', 30)] }));
    expect($('[data-counts]')!.textContent).toBe('2 aktivní · 1 pozastavené');
    expect($('[data-user]')!.textContent).toBe('jana@firma.cz');
    const titles = fake.callsOf('set_title').map((c) => c.args.title);
    expect(titles.at(-1)).toBe(`Chronodeck ${__APP_VERSION__} — jana@firma.cz`);
  });

  it('a cancelled sign-in leaves no error line; a refused one shows its text until the next attempt', async () => {
    await mount(state({ connection: 'signedOut' }));
    let reject: (err: unknown) => void = () => undefined;
    signIn.ensureAuthenticated.mockImplementationOnce(() => new Promise((_r, rj) => (reject = rj)));
    click('[data-sign-in]');
    expect($('[data-sign-in]')!.textContent).toBe('Čekám na prohlížeč…');
    expect(($('[data-sign-in]') as HTMLButtonElement).disabled).toBe(true);
    click('[data-cancel-sign-in]');
    expect(signIn.cancel).toHaveBeenCalled();
    reject('canceled');
    await settle();
    expect($('[data-sign-in-error]')).toBeNull();
    expect($('[data-sign-in]')!.textContent).toBe('Přihlásit se');

    signIn.ensureAuthenticated.mockRejectedValueOnce(new Error('brix odmítl přihlášení: access_denied'));
    click('[data-sign-in]');
    await settle();
    expect($('[data-sign-in-error]')!.textContent).toBe('brix odmítl přihlášení: access_denied');
  });

  it('a sign-in from the banner reconnects the owner', async () => {
    await mount(state({ connection: 'signedOut' }));
    signIn.ensureAuthenticated.mockResolvedValueOnce({ id: 1, name: 'Jana', email: null });
    click('[data-sign-in]');
    await settle();
    expect(fake.emitted.map((e) => e.event)).toContain('vx:brix-connect');
    expect($('[data-user]')!.textContent).toBe('Jana');
  });

  it('quits only after the owner has sent the held-back edits', async () => {
    await mount();
    const order: string[] = [];
    fake.on('quit_app', () => void order.push('quit_app'));
    click('[data-menu-button]');
    click('[data-menu-item="quit"]');
    await settle();
    // The owner has not answered yet: nothing has quit.
    expect(order).toEqual([]);
    const request = fake.emitted.find((e) => e.event === 'vx:flush-edits')!;
    order.push('flushed');
    await act(async () => fake.deliver('vx:edits-flushed', request.payload));
    await settle();
    expect(order).toEqual(['flushed', 'quit_app']);
  });

  it('a failed log opening shows the toast for 5 s, hidden while the menu is open', async () => {
    vi.useFakeTimers();
    await mount();
    fake.on('open_log', () => {
      throw 'No such file (os error 2)';
    });
    click('[data-menu-button]');
    click('[data-menu-item="log"]');
    await settle();
    expect($('[data-toast]')!.textContent).toBe('Log se nepodařilo otevřít.');
    click('[data-menu-button]');
    expect($('[data-toast]')).toBeNull();
    click('[data-menu-cover]');
    expect($('[data-toast]')).not.toBeNull();
    // The same message again starts its own 5 s.
    act(() => void vi.advanceTimersByTime(4_000));
    click('[data-menu-button]');
    click('[data-menu-item="log"]');
    await settle();
    act(() => void vi.advanceTimersByTime(4_000));
    expect($('[data-toast]')).not.toBeNull();
    act(() => void vi.advanceTimersByTime(1_000));
    expect($('[data-toast]')).toBeNull();
  });

  it('restores the stored geometry at mount; the tray\'s reset centres the default size, then shows and focuses', async () => {
    localStorage.setItem('vx:winstate:main', JSON.stringify({ x: 100, y: 50, w: 400, h: 0 }));
    await mount();
    const windowOps = () => fake.calls.filter((c) => ['set_size', 'set_position', 'show', 'set_focus'].includes(c.cmd));
    expect(windowOps()).toEqual([
      { cmd: 'set_size', args: { value: { type: 'logical', width: 560, height: 640 } } },
      { cmd: 'set_position', args: { value: { type: 'logical', x: 100, y: 50 } } },
    ]);
    fake.calls.length = 0;
    await act(async () => fake.deliver('vx:reset-positions', null));
    await settle();
    expect(windowOps()).toEqual([
      { cmd: 'set_size', args: { value: { type: 'logical', width: 900, height: 640 } } },
      { cmd: 'set_position', args: { value: { type: 'logical', x: 190, y: 40 } } },
      { cmd: 'show', args: { value: undefined } },
      { cmd: 'set_focus', args: { value: undefined } },
    ]);
    expect(localStorage.getItem('vx:winstate:main')).toBeNull();
  });

  it('hosts the send and finish dialogs and the day calendar over itself; a backdrop click closes the top one', async () => {
    await mount(state({ requests: [row('1', 600), row('2', 300)] }));
    const backdrops = () => $$('[data-dialog-backdrop]');
    click('[data-send]');
    expect(backdrops()).toHaveLength(1);
    expect(backdrops()[0].querySelector('[data-action="send"]')).not.toBeNull();
    click('[data-dialog-backdrop] [data-row="1"] [data-part="days"]');
    expect(backdrops()).toHaveLength(2);
    expect(backdrops()[1].querySelector('[data-action="equalize"]')).not.toBeNull();
    act(() => void backdrops()[1].dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    act(() => backdrops()[1].click());
    expect(backdrops()).toHaveLength(1);
    act(() => void backdrops()[0].dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    act(() => backdrops()[0].click());
    expect(backdrops()).toHaveLength(0);

    click('[data-row="2"] [data-finish]');
    expect(backdrops()[0].querySelector('[data-part="desc"]')!.textContent).toBe('Požadavek 2');
  });

  it('Escape closes the topmost overlay first', async () => {
    await mount(state({ requests: [row('1', 600)], idleDays: { '2026-12-13': 60 } }));
    const escape = () => act(() => void document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    click('[data-send]');
    click('[data-dialog-backdrop] [data-row="1"] [data-part="days"]');
    escape();
    expect($$('[data-dialog-backdrop]')).toHaveLength(1);
    escape();
    expect($$('[data-dialog-backdrop]')).toHaveLength(0);
    click('[data-card="idle"] [data-card-days]');
    click('[data-menu-button]');
    escape();
    expect($('[data-day-editor]')).toBeNull();
    expect($('[data-window-menu]')).not.toBeNull();
    escape();
    expect($('[data-window-menu]')).toBeNull();
  });

  it('opens one total editor at a time', async () => {
    await mount(state({ requests: [row('1', 10), row('2', 20)] }));
    click('[data-row="1"] [data-edit]');
    click('[data-row="2"] [data-edit]');
    expect($$('[data-total-editor]').length).toBe(1);
    expect($('[data-row="2"] [data-total-editor]')).not.toBeNull();
  });

  it('without an active row the pause button reads "Pokračovat", disabled, beside the snooze and pause cards', async () => {
    await mount(state({ requests: [row('1', 10, { status: 'paused' })] }));
    const button = $('[data-toggle-pause]') as HTMLButtonElement;
    expect([button.textContent, button.disabled]).toEqual(['Pokračovat', true]);
    expect($$('[data-card]').map((c) => c.dataset.card)).toEqual(['snooze', 'pause']);
    expect(root.textContent).toContain('Žádné aktivní požadavky.');
  });

  it('keeps the idle card whose days were all deleted while the server still holds the time', async () => {
    await mount(state({ requests: [row('1', 10)], idleDays: {}, unresolved: { idle: true, away: false, pause: false } }));
    expect($('[data-card="idle"] [data-card-total]')!.textContent).toBe('0:00');
    click('[data-card="idle"] [data-apply]');
    expect(actions()).toEqual([{ name: 'applyIdle', args: { amount: 0 } }]);
  });

  it('the idle day editor commits the edited days', async () => {
    await mount(state({ requests: [row('1', 10)], idleDays: { '2026-12-13': 600 }, unresolved: { idle: true, away: false, pause: false } }));
    click('[data-card="idle"] [data-card-days]');
    click('[data-delete-day]');
    click('[data-confirm-days]');
    expect(actions()).toEqual([{ name: 'commitIdleDays', args: { days: {} } }]);
    expect($('[data-day-editor]')).toBeNull();
  });

  it('the row menu discards the row by its task number', async () => {
    await mount(state({ requests: [row('1', 0)] }));
    act(() => void $('[data-row="1"]')!.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 40, clientY: 50 })));
    click('[data-discard]');
    expect(actions()).toEqual([{ name: 'removeByTno', args: { tno: 'T1' } }]);
    expect($('[data-row-menu]')).toBeNull();
  });
});
