// @vitest-environment jsdom
// The dialog windows: which native commands an opening event, Escape and the
// window manager's close lead to, and that each opening mounts a fresh dialog.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakePlatform as fake } from '../core/testing/fake_platform';

const closeRequests = vi.hoisted(() => ({ handler: null as null | ((r: { preventDefault(): void }) => void) }));
vi.mock('../platform', async () => ({
  ...(await import('../core/testing/fake_platform')).fakePlatform.module,
  dragRegionMouseDown: () => undefined,
  currentWindow: () => ({
    onCloseRequested: async (handler: (r: { preventDefault(): void }) => void) => {
      closeRequests.handler = handler;
      return () => undefined;
    },
  }),
}));

const centring = vi.hoisted(() => ({ release: [] as Array<() => void> }));
vi.mock('../kit/window_geometry', () => ({
  // Each centring waits until the test lets it finish.
  centerOnDisplay: () => new Promise<void>((resolve) => centring.release.push(resolve)),
}));

const auth = vi.hoisted(() => ({ cancel: vi.fn(async () => undefined) }));
vi.mock('../core/auth', () => ({
  auth: { ...auth, ensureToken: async () => 'token', currentUser: () => null, isConfigured: () => true },
}));

import { viewStore } from '../core/store';
import { requestRow } from '../core/testing/request_row';
import { initialViewState, type ViewState } from '../core/view_state';
import { AddWindow } from './AddWindow';
import { FinishWindow } from './FinishWindow';
import { SendWindow } from './SendWindow';

const owned: ViewState = { ...initialViewState(), connection: 'online', requests: [requestRow('1', 600), requestRow('2', 300)] };

let root: HTMLElement;
const $ = (selector: string): HTMLElement | null => root.querySelector(selector);

async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 20; i++) await new Promise((resolve) => setTimeout(resolve, 0));
  });
}
async function centred(): Promise<void> {
  for (const release of centring.release.splice(0)) release();
  await settle();
}
async function deliver(event: string, payload: unknown = null): Promise<void> {
  act(() => fake.deliver(event, payload));
  await settle();
}
const commands = () => fake.calls.map((c) => c.cmd).filter((cmd) => /^(show|hide)_/.test(cmd));
const escape = async () => {
  act(() => void document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
  await settle();
};

beforeEach(async () => {
  fake.reset();
  centring.release = [];
  viewStore.setRole('mirror');
  for (const cmd of ['show_finish', 'hide_finish', 'show_send', 'hide_send', 'show_add', 'hide_add']) fake.on(cmd, () => null);
  // The owner answers a request for its state at once.
  void fake.module.listen('vx:request', () => fake.deliver('vx:state', owned));
  root = document.createElement('div');
  document.body.appendChild(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

describe('FinishWindow', () => {
  it('shows the row after centring; the same row again changes nothing; another row mounts a fresh dialog', async () => {
    act(() => render(<FinishWindow />, root));
    await settle();
    await deliver('open-finish', { id: '1' });
    expect(commands()).toEqual([]);
    await centred();
    expect(commands()).toEqual(['show_finish']);
    act(() => void ($('[data-action=zero]') as HTMLButtonElement).click());
    await deliver('open-finish', { id: '1' });
    await centred();
    expect(commands()).toEqual(['show_finish']);
    expect($('[data-part=amount]')!.textContent).toBe('0:00');
    await deliver('open-finish', { id: '2' });
    await centred();
    expect(commands()).toEqual(['show_finish', 'show_finish']);
    expect($('[data-part=amount]')!.textContent).toBe('5:00');
  });

  it('a show still waiting for its centring is dropped when Escape closes the window first', async () => {
    act(() => render(<FinishWindow />, root));
    await settle();
    await deliver('open-finish', { id: '1' });
    await escape();
    await centred();
    expect(commands()).toEqual(['hide_finish']);
  });

  it('opens again for the same row when the window was hidden without this view closing it, keeping the dialog', async () => {
    // A window hidden by a hide before its first frame: its document never became visible.
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    try {
      act(() => render(<FinishWindow />, root));
      await settle();
      await deliver('open-finish', { id: '1' });
      await centred();
      act(() => void ($('[data-action=zero]') as HTMLButtonElement).click());
      await deliver('open-finish', { id: '1' });
      await centred();
      expect(commands()).toEqual(['show_finish', 'show_finish']);
      expect($('[data-part=amount]')!.textContent).toBe('0:00');
    } finally {
      delete (document as { hidden?: boolean }).hidden;
    }
  });

  it("the window manager's close hides the window like Escape, so the same row opens again", async () => {
    act(() => render(<FinishWindow />, root));
    await settle();
    await deliver('open-finish', { id: '1' });
    await centred();
    let prevented = false;
    act(() => closeRequests.handler!({ preventDefault: () => (prevented = true) }));
    await settle();
    expect(prevented).toBe(true);
    await deliver('open-finish', { id: '1' });
    await centred();
    expect(commands()).toEqual(['show_finish', 'hide_finish', 'show_finish']);
  });
});

describe('SendWindow', () => {
  it.each([
    ['after Escape with the calendar open', true, ['show_send', 'show_send', 'hide_send', 'show_send']],
    ['while the window is still open with the calendar', false, ['show_send', 'show_send', 'show_send']],
  ])('an opening %s shows a fresh send dialog', async (_name, closeFirst, shown) => {
    act(() => render(<SendWindow />, root));
    await settle();
    await deliver('open-send');
    await centred();
    act(() => void ($('[data-row="1"] [data-part=include]') as HTMLInputElement).click());
    act(() => void ($('[data-row="1"] [data-part=days]') as HTMLButtonElement).click());
    await centred();
    expect($('[data-dialog=calendar]')).not.toBeNull();
    if (closeFirst) await escape();
    await deliver('open-send');
    await centred();
    expect($('[data-dialog=calendar]')).toBeNull();
    expect(($('[data-row="1"] [data-part=include]') as HTMLInputElement).checked).toBe(true);
    expect(commands()).toEqual(shown);
  });
});

describe('AddWindow', () => {
  it('shows on opening and, on Escape, hides and cancels a browser sign-in it waited for', async () => {
    act(() => render(<AddWindow />, root));
    await settle();
    await deliver('open-add');
    expect(commands()).toEqual(['show_add']);
    await escape();
    expect(auth.cancel).toHaveBeenCalledTimes(1);
    expect(commands()).toEqual(['show_add', 'hide_add']);
  });

  it('an opening while it is open mounts a fresh dialog', async () => {
    act(() => render(<AddWindow />, root));
    await settle();
    await deliver('open-add');
    const search = () => $('[data-part=search]') as HTMLInputElement;
    act(() => {
      search().value = 'abc';
      search().dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(search().value).toBe('abc');
    await deliver('open-add');
    expect(search().value).toBe('');
    expect(commands()).toEqual(['show_add', 'show_add']);
  });
});
