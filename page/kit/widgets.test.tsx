// @vitest-environment jsdom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform', () => ({
  insideFramework: true,
  emit: async () => undefined,
  emitJson: async () => 0,
  listen: async () => () => undefined,
}));
vi.mock('../core/session', () => ({ requestReconnect: vi.fn() }));
vi.mock('../core/auth', () => ({ auth: { isConfigured: () => true, ensureAuthenticated: vi.fn() } }));

import { viewStore } from '../core/store';
import { initialViewState, type ViewState } from '../core/view_state';
import type { RequestRow } from '../core/timer_types';
import { copyLinkOnMiddleClick, copyToClipboard, requestLinkText } from './copy_link';
import { rowColor } from './row_color';
import { snoozeRemaining } from './snooze';
import { SoloSplitButton } from './SoloSplitButton';
import { timerStatus } from './timer_status';
import { signedInFrom, useSignIn, type SignInHook } from './use_sign_in';
import { WarningCard } from './WarningCard';

function row(status: RequestRow['status'], held = 0): RequestRow {
  return { id: '1', tno: 'T1', project: null, desc: '', task: '', held, logged: 0, days: [], status, url: '', solved: false };
}

let host: HTMLDivElement;
beforeEach(() => {
  host = document.createElement('div');
  document.body.appendChild(host);
});
afterEach(() => {
  render(null, host);
  host.remove();
  vi.unstubAllGlobals();
});

describe('rowColor', () => {
  it.each([
    [0, '#3ddc84'],
    [5, '#34d3c0'],
    [6, '#3ddc84'],
    [7, '#4d7cff'],
    [13, '#4d7cff'],
    [-1, '#34d3c0'],
    [-6, '#3ddc84'],
    [-7, '#34d3c0'],
  ])('index %i gets %s', (index, colour) => {
    expect(rowColor(index)).toBe(colour);
  });
});

describe('snoozeRemaining', () => {
  const now = 1_000_000;
  it.each<[number | null | undefined, string | null]>([
    [null, null],
    [undefined, null],
    [now - 5_000, null], // over
    [now + 400, null], // rounds to 0 s
    [now + 500, '0:01'], // halves round up
    [now + 1_600, '0:02'],
    [now + 61_000, '1:01'],
    [now + 75 * 60_000, '75:00'],
  ])('until %s answers %s', (until, text) => {
    expect(snoozeRemaining(until, now)).toBe(text);
  });
});

describe('timerStatus', () => {
  it.each<[string, boolean, RequestRow[], Partial<ReturnType<typeof timerStatus>>]>([
    ['running', false, [row('active')], { noActive: false, paused: false, pauseDisabled: false, label: 'Loguje se', color: 'var(--accent)' }],
    ['paused', true, [row('active')], { noActive: false, paused: true, pauseDisabled: false, label: 'Pozastaveno', color: 'var(--danger)' }],
    ['paused, no rows', true, [], { noActive: true, paused: true, pauseDisabled: true, label: 'Žádný aktivní požadavek', color: 'var(--danger)' }],
    ['running flag, only paused rows', false, [row('paused')], { noActive: true, paused: true, label: 'Žádný aktivní požadavek' }],
  ])('%s', (_name, paused, requests, expected) => {
    expect(timerStatus({ paused, requests })).toMatchObject(expected);
  });
});

describe('task link copy', () => {
  it('puts the task number, an empty line and the short link', () => {
    expect(requestLinkText('T123', 'https://brix.example/t/')).toBe('T123:\n\nhttps://brix.example/t/T123');
  });

  function OpenButton({ onOpen }: { onOpen: () => void }) {
    return <button type="button" onMouseDown={copyLinkOnMiddleClick('T7')} onClick={onOpen}>open</button>;
  }

  it.each([
    ['middle button copies and keeps the press from acting', 1, true],
    ['left button passes unchanged', 0, false],
    ['right button passes unchanged', 2, false],
  ])('%s', async (_name, button, copies) => {
    const writeText = vi.fn(async () => undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    const onOpen = vi.fn();
    await act(() => render(<OpenButton onOpen={onOpen} />, host));
    const press = new MouseEvent('mousedown', { button, bubbles: true, cancelable: true });
    host.querySelector('button')!.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(copies);
    expect(writeText.mock.calls).toEqual(copies ? [[requestLinkText('T7')]] : []);
  });

  it('falls back to the copy command when the clipboard writer fails or is missing', async () => {
    const execCommand = vi.fn(() => true);
    (document as unknown as { execCommand: typeof execCommand }).execCommand = execCommand;
    let copiedText = '';
    execCommand.mockImplementation(() => {
      copiedText = (document.querySelector('textarea') as HTMLTextAreaElement).value;
      return true;
    });
    vi.stubGlobal('navigator', { clipboard: { writeText: async () => Promise.reject(new Error('denied')) } });
    expect(await copyToClipboard('a')).toBe(true);
    expect(copiedText).toBe('a');
    vi.stubGlobal('navigator', {});
    execCommand.mockImplementation(() => false);
    expect(await copyToClipboard('b')).toBe(false);
    expect(document.querySelector('textarea')).toBeNull();
    execCommand.mockImplementation(() => {
      throw new Error('no copy');
    });
    expect(await copyToClipboard('c')).toBe(false);
  });
});

describe('WarningCard', () => {
  it.each([
    ['no action without onAction, even with a label', { actionLabel: 'Go' }, null],
    ['an action button with label and tooltip', { actionLabel: 'Go', actionTitle: 'Do it', onAction: (): void => undefined }, { text: 'Go', title: 'Do it', disabled: false }],
    ['busy: disabled and faded', { actionLabel: 'Wait', onAction: (): void => undefined, busy: true }, { text: 'Wait', title: '', disabled: true }],
  ])('%s', async (_name, props, button) => {
    await act(() => render(<WarningCard title="T" desc="D" {...props} />, host));
    const b = host.querySelector('button');
    if (!button) {
      expect(b).toBeNull();
      return;
    }
    expect({ text: b!.textContent, title: b!.title, disabled: b!.disabled }).toEqual(button);
    expect(b!.style.opacity).toBe(button.disabled ? '0.6' : '1');
  });

  it('shows the error under the description and merges the given style', async () => {
    await act(() => render(<WarningCard title="T" desc="D" error="Bad" style={{ marginTop: 11 }} />, host));
    expect(host.querySelector('[data-kit="warning-error"]')!.textContent).toBe('Bad');
    const card = host.querySelector<HTMLElement>('[data-kit="warning-card"]')!;
    expect(card.style.marginTop).toBe('11px');
    expect(card.style.padding).toBe('10px 12px');
  });
});

describe('SoloSplitButton', () => {
  it.each([
    ['accent', 'var(--accent)', 'var(--accentDim)'],
    ['muted', 'var(--text2)', 'transparent'],
  ])('%s tone: both parts act separately', async (tone, colour, background) => {
    const onMain = vi.fn();
    const onSolo = vi.fn();
    await act(() =>
      render(<SoloSplitButton main="▶" onMain={onMain} onSolo={onSolo} tone={tone} mainTitle="Spustit" soloTitle="Solo" height={17} mainWidth={22} exclWidth={14} fontSize={9} soloFontSize={11} />, host),
    );
    const main = host.querySelector<HTMLButtonElement>('[data-part="main"]')!;
    const solo = host.querySelector<HTMLButtonElement>('[data-part="solo"]')!;
    expect([main.textContent, main.title, solo.textContent, solo.title]).toEqual(['▶', 'Spustit', '!', 'Solo']);
    expect([main.style.width, solo.style.width, main.style.height, solo.style.fontSize]).toEqual(['22px', '14px', '17px', '11px']);
    expect([main.style.color, main.style.background]).toEqual([colour, background]);
    main.click();
    solo.click();
    solo.click();
    expect([onMain.mock.calls.length, onSolo.mock.calls.length]).toEqual([1, 2]);
  });
});

describe('useSignIn', () => {
  it.each<[ViewState['connection'], boolean, boolean, boolean | null]>([
    ['signedOut', false, true, true], // outside the program
    ['signedOut', true, false, true], // sign-in not configured
    ['connecting', true, true, null],
    ['signedOut', true, true, false],
    ['online', true, true, true],
    ['offline', true, true, true],
  ])('connection %s (inside %s, configured %s) reads %s', (connection, inside, configured, expected) => {
    expect(signedInFrom(connection, inside, configured)).toBe(expected);
  });

  async function mountHook(deps: Parameters<typeof useSignIn>[0]): Promise<() => SignInHook> {
    let hook!: SignInHook;
    function Probe() {
      hook = useSignIn(deps);
      return null;
    }
    await act(() => render(<Probe />, host));
    return () => hook;
  }

  it('signs in, reconnects, and refuses a second login while one runs', async () => {
    viewStore.set({ ...initialViewState(), connection: 'signedOut' });
    let finish!: () => void;
    const deps = { ensureAuthenticated: vi.fn(() => new Promise<void>((r) => (finish = r))), reconnect: vi.fn() };
    const hook = await mountHook(deps);
    expect(hook().loggedIn).toBe(false);
    let first!: Promise<boolean>;
    await act(() => {
      first = hook().login();
    });
    expect(hook().busy).toBe(true);
    expect(await hook().login()).toBe(false);
    await act(async () => {
      finish();
      expect(await first).toBe(true);
    });
    expect(deps.ensureAuthenticated).toHaveBeenCalledTimes(1);
    expect(deps.reconnect).toHaveBeenCalledTimes(1);
    expect([hook().busy, hook().error]).toEqual([false, null]);
  });

  it.each([
    ['an error object gives its message', new Error('Server je nedostupný.'), 'Server je nedostupný.'],
    ['anything else gives the generic text', 'cancelled', 'Přihlášení selhalo.'],
  ])('%s', async (_name, failure, text) => {
    const deps = { ensureAuthenticated: vi.fn(async () => Promise.reject(failure)), reconnect: vi.fn() };
    const hook = await mountHook(deps);
    await act(async () => {
      expect(await hook().login()).toBe(false);
    });
    expect([hook().busy, hook().error]).toEqual([false, text]);
    expect(deps.reconnect).not.toHaveBeenCalled();
  });
});
