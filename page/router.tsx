// Every window loads the same page; its label picks the one view it shows.
import type { ComponentType } from 'preact';
import { DevPreview } from './DevPreview';
import { AddWindow } from './dialogs/AddWindow';
import { FinishWindow } from './dialogs/FinishWindow';
import { SendWindow } from './dialogs/SendWindow';
import { MainWindow } from './main/MainWindow';
import { AlertWindow } from './overlays/AlertWindow';
import { HotspotWindow } from './overlays/HotspotWindow';
import { PanelWindow } from './overlays/PanelWindow';
import { StripWindow } from './overlays/StripWindow';
import { SettingsWindow } from './settings/SettingsWindow';
import { UpdatePromptWindow } from './settings/UpdatePromptWindow';

/** Window label to view, in the order the labels are tested. */
export const windowViews: ReadonlyArray<readonly [string, ComponentType]> = [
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
];

/** The view of a window label; an unknown or missing label gets the development preview. */
export function viewForLabel(label: string | null): ComponentType {
  return windowViews.find(([name]) => name === label)?.[1] ?? DevPreview;
}
