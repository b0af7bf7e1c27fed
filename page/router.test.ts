import { describe, expect, it } from 'vitest';
import { decideWindowRole, type WindowRole } from './core/window_role';
import { DevPreview } from './DevPreview';
import { AddWindow } from './dialogs/AddWindow';
import { FinishWindow } from './dialogs/FinishWindow';
import { SendWindow } from './dialogs/SendWindow';
import { MainWindow } from './main/MainWindow';
import { AlertWindow } from './overlays/AlertWindow';
import { HotspotWindow } from './overlays/HotspotWindow';
import { PanelWindow } from './overlays/PanelWindow';
import { StripWindow } from './overlays/StripWindow';
import { loadViewForLabel } from './router';
import { SettingsWindow } from './settings/SettingsWindow';
import { UpdatePromptWindow } from './settings/UpdatePromptWindow';

describe('loadViewForLabel', () => {
  it.each([
    ['strip', StripWindow],
    ['hotspot', HotspotWindow],
    ['panel', PanelWindow],
    ['finish', FinishWindow],
    ['send', SendWindow],
    ['settings', SettingsWindow],
    ['update', UpdatePromptWindow],
    ['add', AddWindow],
    ['alert', AlertWindow],
    ['main', MainWindow],
  ])('gives window %s its own view', async (label, view) => {
    expect(await loadViewForLabel(label)).toBe(view);
  });

  it.each([[null], [''], ['nonsense'], ['Strip'], [' strip'], ['__proto__'], ['toString']])(
    'gives %j the development preview',
    async (label) => {
      expect(await loadViewForLabel(label)).toBe(DevPreview);
    },
  );
});

describe('page start by address', () => {
  // label, inside the program, role, view
  const cases: Array<[string | null, boolean, WindowRole, unknown]> = [
    ['strip', true, 'owner', StripWindow],
    ['panel', true, 'mirror', PanelWindow],
    [null, true, 'owner', DevPreview],
    ['nonsense', true, 'mirror', DevPreview],
    ['panel', false, 'owner', PanelWindow],
    [null, false, 'owner', DevPreview],
  ];

  it.each(cases)('win=%j inside=%s is the %s with its view', async (label, inside, role, view) => {
    expect(decideWindowRole(label, inside)).toBe(role);
    expect(await loadViewForLabel(label)).toBe(view);
  });
});
