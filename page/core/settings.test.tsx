// @vitest-environment jsdom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { defaultSettings } from './settings_schema';

const platform = vi.hoisted(() => ({
  insideFramework: true,
  emit: vi.fn(async (_event: string, _payload?: unknown) => undefined),
  listen: vi.fn(async (_event: string, _handler: (payload: unknown) => void) => () => undefined),
}));
vi.mock('../platform', () => platform);

async function freshModule() {
  vi.resetModules();
  return import('./settings');
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  platform.emit.mockClear();
  platform.listen.mockClear();
});

describe('settings bound to the page', () => {
  it('loading the module does nothing; the start reads local storage, applies the theme and listens', async () => {
    localStorage.setItem('vx:settings', JSON.stringify({ theme: 'light', idleThresholdMin: 2 }));
    const settings = await freshModule();
    expect(settings.getSettings()).toEqual(defaultSettings());
    expect(platform.listen).not.toHaveBeenCalled();
    await settings.startSettings();
    expect(settings.getSettings().theme).toBe('light');
    expect(settings.idleThresholdSeconds()).toBe(120);
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    expect(platform.listen).toHaveBeenCalledWith('vx:settings', expect.any(Function));
  });

  it('writes updates to local storage and broadcasts them', async () => {
    const settings = await freshModule();
    settings.updateSettings({ preferredDisplay: 'DP-1' });
    expect(JSON.parse(localStorage.getItem('vx:settings')!).preferredDisplay).toBe('DP-1');
    expect(platform.emit.mock.calls.map((c) => c[0])).toEqual(['vx:settings', 'vx:overlay-reapply']);
  });

  it('useSettings re-renders the view on a local change and on a broadcast', async () => {
    const settings = await freshModule();
    await settings.startSettings();
    const onBroadcast = platform.listen.mock.calls[0][1];

    function ThemeName() {
      return <span>{settings.useSettings().theme}</span>;
    }
    const host = document.createElement('div');
    await act(() => render(<ThemeName />, host));
    expect(host.textContent).toBe('dark');

    await act(() => settings.updateSettings({ theme: 'light' }));
    expect(host.textContent).toBe('light');

    await act(() => onBroadcast({ ...defaultSettings(), theme: 'dark' }));
    expect(host.textContent).toBe('dark');
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');

    await act(() => render(null, host));
  });
});
