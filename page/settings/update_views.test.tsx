// @vitest-environment jsdom
import { render, type JSX } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const host = vi.hoisted(() => ({
  calls: [] as string[],
  check: vi.fn(),
  logError: vi.fn(),
}));
vi.mock('../platform', () => ({
  insideFramework: true,
  invoke: async (cmd: string) => {
    host.calls.push(cmd);
    return null;
  },
  dragRegionMouseDown: () => undefined,
}));
vi.mock('../kit/window_geometry', () => ({
  centerOnDisplay: async () => {
    host.calls.push('center');
  },
}));
vi.mock('../core/update', () => ({ checkForUpdate: host.check, updateCheckIntervalMs: 3_600_000 }));
vi.mock('../core/log', () => ({ logError: host.logError }));

import type { KnownUpdate } from '../core/update';
import { PanelUpdateSlot } from '../overlays/PanelUpdateSlot';
import { UpdatePromptWindow } from './UpdatePromptWindow';

let root: HTMLDivElement;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  host.calls.length = 0;
  host.check.mockReset();
  host.logError.mockReset();
  root = document.createElement('div');
  document.body.appendChild(root);
});
afterEach(() => {
  render(null, root);
  root.remove();
  vi.useRealTimers();
});

function offer(version: string, apply: () => Promise<void> = () => new Promise(() => undefined)): KnownUpdate {
  return { version, apply };
}
async function mount(view: JSX.Element): Promise<void> {
  await act(() => {
    render(view, root);
  });
  await settle();
}
async function settle(): Promise<void> {
  await act(async () => {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  });
}
const q = (sel: string) => root.querySelector<HTMLButtonElement>(sel);

describe('the panel banner', () => {
  it('offers a found update, keeps it when an hourly check finds nothing, and shows a new one', async () => {
    host.check.mockResolvedValueOnce(null).mockResolvedValueOnce(offer('3.2.0')).mockResolvedValueOnce(null);
    host.check.mockResolvedValueOnce(offer('3.3.0'));
    await mount(<PanelUpdateSlot />);
    expect(root.textContent).toBe('');
    for (const expected of ['3.2.0', '3.2.0', '3.3.0']) {
      await act(async () => {
        vi.advanceTimersByTime(3_600_000);
      });
      await settle();
      expect(root.textContent).toContain(`Nová verze v${expected} je k dispozici`);
    }
  });

  it('while applying the apply button is disabled; a failure shows the facility text and enables it again', async () => {
    let fail: (reason: unknown) => void = () => undefined;
    const apply = vi.fn(() => new Promise<void>((_resolve, reject) => (fail = reject)));
    host.check.mockResolvedValue(offer('3.2.0', apply));
    await mount(<PanelUpdateSlot />);

    await act(async () => q('[data-update-apply]')!.click());
    expect(q('[data-update-apply]')!.textContent).toBe('Aktualizuji…');
    expect(q('[data-update-apply]')!.disabled).toBe(true);
    expect(q('[data-update-dismiss]')!.disabled).toBe(false);
    await act(async () => q('[data-update-apply]')!.click());
    expect(apply).toHaveBeenCalledTimes(1);

    await act(async () => fail(new Error('the update was signed with another key')));
    await settle();
    expect(root.querySelector('[data-update-error]')!.textContent).toBe(
      'Aktualizace selhala: the update was signed with another key',
    );
    expect(q('[data-update-apply]')!.textContent).toBe('Aktualizovat a restartovat');
    expect(host.logError).toHaveBeenCalledWith('Aktualizace selhala:', expect.any(Error));

    await act(async () => q('[data-update-dismiss]')!.click());
    expect(root.textContent).toBe('');
  });

  it('Později while applying stops the update; its late failure shows nothing', async () => {
    let fail: (reason: unknown) => void = () => undefined;
    let signal: AbortSignal | undefined;
    const apply = vi.fn((s?: AbortSignal) => {
      signal = s;
      return new Promise<void>((_resolve, reject) => (fail = reject));
    });
    host.check.mockResolvedValueOnce(offer('3.2.0', apply)).mockResolvedValueOnce(offer('3.2.0'));
    await mount(<PanelUpdateSlot />);
    await act(async () => q('[data-update-apply]')!.click());
    expect(signal?.aborted).toBe(false);

    await act(async () => q('[data-update-dismiss]')!.click());
    expect(signal?.aborted).toBe(true);
    expect(root.textContent).toBe('');
    await act(async () => fail(new Error('the update was cancelled')));
    await settle();
    expect(host.logError).not.toHaveBeenCalled();

    // The hourly check offers it again, ready to apply.
    await act(async () => {
      vi.advanceTimersByTime(3_600_000);
    });
    await settle();
    expect(q('[data-update-apply]')!.textContent).toBe('Aktualizovat a restartovat');
    expect(root.querySelector('[data-update-error]')).toBeNull();
  });
});

describe('the update prompt', () => {
  it('stays 1 px wide and hidden without an update', async () => {
    host.check.mockResolvedValue(null);
    await mount(<UpdatePromptWindow />);
    expect((root.firstElementChild as HTMLElement).style.width).toBe('1px');
    expect(host.calls).not.toContain('show_update');
  });

  it('centres and shows itself for an update; Escape while applying closes it and stops the update', async () => {
    let signal: AbortSignal | undefined;
    host.check.mockResolvedValue(
      offer('3.2.0', (s?: AbortSignal) => {
        signal = s;
        return new Promise(() => undefined);
      }),
    );
    await mount(<UpdatePromptWindow />);
    expect(host.calls.slice(-2)).toEqual(['center', 'show_update']);
    expect(root.textContent).toContain('Nová verze k dispozici');
    expect(root.textContent).toContain('Je dostupná verze v3.2.0. Chceš ji nainstalovat a restartovat aplikaci?');
    expect((root.firstElementChild as HTMLElement).style.width).toBe('max-content');

    await act(async () => q('[data-update-apply]')!.click());
    expect(q('[data-update-apply]')!.textContent).toBe('Aktualizuji…');
    expect(q('[data-update-dismiss]')!.disabled).toBe(false);
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(host.calls).toContain('hide_update');
    expect(signal?.aborted).toBe(true);
    expect(root.textContent).toBe('');
  });

  it('Escape closes the prompt for good', async () => {
    host.check.mockResolvedValue(offer('3.2.0'));
    await mount(<UpdatePromptWindow />);
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    });
    expect(host.calls).toContain('hide_update');
    expect(root.textContent).toBe('');
    expect(host.check).toHaveBeenCalledTimes(1);
  });
});
