// @vitest-environment jsdom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const host = vi.hoisted(() => ({
  calls: [] as string[],
  emitted: [] as Array<[string, unknown]>,
  listeners: new Map<string, (payload: unknown) => void>(),
  monitors: [] as unknown[],
  beforeShow: null as (() => Promise<void>) | null,
}));
vi.mock('../platform', () => ({
  insideFramework: true,
  invoke: async (cmd: string) => {
    host.calls.push(cmd);
    return cmd === 'plugin:autostart|is_enabled' ? false : null;
  },
  emit: async (event: string, payload: unknown) => {
    host.emitted.push([event, payload]);
  },
  listen: async (event: string, handler: (payload: unknown) => void) => {
    host.listeners.set(event, handler);
    return () => host.listeners.delete(event);
  },
  availableMonitors: async () => host.monitors,
  primaryMonitor: async () => host.monitors[0] ?? null,
  currentWindow: () => ({ onCloseRequested: async () => () => undefined }),
  dragRegionMouseDown: () => undefined,
  displaysChangedEvent: 'vx:displays-changed',
  setBeforeShow: (step: () => Promise<void>) => void (host.beforeShow = step),
}));
vi.mock('../kit/window_geometry', () => ({ centerOnDisplay: async () => undefined }));

import { getSettings } from '../core/settings';
import { startBeforeShow } from '../kit/before_show';
import { SettingsWindow } from './SettingsWindow';

startBeforeShow(async () => undefined);

const monitor = (name: string | null, width: number) => ({
  name,
  position: { x: 0, y: 0 },
  size: { width, height: 1080 },
  scaleFactor: 1,
});

let root: HTMLDivElement;
beforeEach(async () => {
  localStorage.clear();
  host.calls.length = 0;
  host.emitted.length = 0;
  host.monitors = [monitor('DP-1', 1920), monitor('HDMI-1', 2560), monitor(null, 1280)];
  root = document.createElement('div');
  document.body.appendChild(root);
  await act(async () => {
    render(<SettingsWindow />, root);
  });
  // The program shows the window: the view reads the displays and the autostart entry first.
  await act(async () => {
    await host.beforeShow?.();
  });
});
afterEach(() => {
  render(null, root);
  root.remove();
});

const q = <T extends Element = HTMLElement>(sel: string) => root.querySelector<T & HTMLElement>(sel)!;
const reapplies = () => host.emitted.filter(([e]) => e === 'vx:overlay-reapply').length;

describe('the settings window', () => {
  it('lists the displays; choosing one writes it, choosing it again causes no re-placement', async () => {
    expect(q('[data-display-row="DP-1"]').textContent).toContain('Displej 1 · 1920×1080 · hlavní');
    expect(q('[data-display-row=""]').textContent).toContain('neznámý název');
    expect(q('[data-display-row=""]').querySelector('[data-segmented]')).toBeNull();

    await act(async () => (q('[data-display-row="HDMI-1"]').firstElementChild as HTMLElement).click());
    expect(getSettings().preferredDisplay).toBe('HDMI-1');
    expect(reapplies()).toBe(1);
    await act(async () => (q('[data-display-row="HDMI-1"]').firstElementChild as HTMLElement).click());
    expect(reapplies()).toBe(1);
    expect(host.emitted.filter(([e]) => e === 'vx:settings').length).toBe(2);

    // The edge of a display that is not the chosen one is kept for it.
    await act(async () => q('[data-display-row="DP-1"] [data-value="bottom"]').click());
    expect(getSettings().anchorByDisplay).toEqual({ 'DP-1': 'bottom' });
    expect(getSettings().preferredDisplay).toBe('HDMI-1');
    expect(reapplies()).toBe(2);
  });

  it('writes the typed number fields clamped, and shows the written value once the field is left', async () => {
    const input = q<HTMLInputElement>('[data-setting="idleThresholdMin"]');
    await act(async () => {
      input.dispatchEvent(new FocusEvent('focus'));
      input.value = '300';
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(getSettings().idleThresholdMin).toBe(240);
    await act(async () => {
      input.dispatchEvent(new FocusEvent('blur'));
    });
    expect(input.value).toBe('240');
  });

  it('the first shown app field carries the tag; the end buttons are disabled', async () => {
    const app = root.querySelectorAll('[data-field-prefs]')[1];
    const rows = app.querySelectorAll('[data-field]');
    expect(rows[0].querySelector('[data-first-tag]')).not.toBeNull();
    expect((rows[0].querySelector('[data-move="up"]') as HTMLButtonElement).disabled).toBe(true);
    expect((rows[3].querySelector('[data-move="down"]') as HTMLButtonElement).disabled).toBe(true);
    await act(async () => (rows[0].querySelector('[role="switch"]') as HTMLElement).click());
    expect(getSettings().appFields[0].show).toBe(false);
    expect(root.querySelectorAll('[data-field-prefs]')[1].querySelectorAll('[data-field]')[1].querySelector('[data-first-tag]')).not.toBeNull();
    // The strip's list never carries it.
    expect(root.querySelectorAll('[data-field-prefs]')[0].querySelector('[data-first-tag]')).toBeNull();
  });

  it('re-reads the displays on the placement events and hides on Escape and ✕', async () => {
    host.monitors = [monitor('DP-9', 800)];
    await act(async () => host.listeners.get('vx:displays-changed')!(null));
    await act(async () => {
      for (let i = 0; i < 5; i++) await Promise.resolve();
    });
    expect(q('[data-display-row="DP-9"]')).not.toBeNull();

    const input = q<HTMLInputElement>('[data-setting="panelHideDelayMs"]');
    await act(async () => {
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    });
    await act(async () => q('[data-settings-close]').click());
    expect(host.calls.filter((c) => c === 'hide_settings')).toHaveLength(2);
  });
});
