// Every window loads the same page; its label picks the one view it shows.
// Each view is its own module, loaded on demand: a window parses and runs the
// code of its own view only.
import type { ComponentType } from 'preact';

type ViewLoader = () => Promise<ComponentType>;

/** Window label to the loader of its view, in the order the labels are tested. */
export const windowViews: ReadonlyArray<readonly [string, ViewLoader]> = [
  ['strip', () => import('./overlays/StripWindow').then((m) => m.StripWindow)],
  ['hotspot', () => import('./overlays/HotspotWindow').then((m) => m.HotspotWindow)],
  ['panel', () => import('./overlays/PanelWindow').then((m) => m.PanelWindow)],
  ['finish', () => import('./dialogs/FinishWindow').then((m) => m.FinishWindow)],
  ['send', () => import('./dialogs/SendWindow').then((m) => m.SendWindow)],
  ['settings', () => import('./settings/SettingsWindow').then((m) => m.SettingsWindow)],
  ['update', () => import('./settings/UpdatePromptWindow').then((m) => m.UpdatePromptWindow)],
  ['add', () => import('./dialogs/AddWindow').then((m) => m.AddWindow)],
  ['alert', () => import('./overlays/AlertWindow').then((m) => m.AlertWindow)],
  ['main', () => import('./main/MainWindow').then((m) => m.MainWindow)],
];

/**
 * Windows whose view is rendered only when the window is first shown. Their
 * windows are shown by the program alone (the panel from the hotspot, the
 * settings from the menus) and their views do nothing while hidden, so a
 * window the user never opens holds no view: each rendered view costs the web
 * process a few megabytes. Every other hidden view listens for what opens
 * its window (a dialog's opening event, the alert, the update check) or
 * answers the tray while hidden (the main window).
 */
export const viewsRenderedAtFirstShow: ReadonlySet<string> = new Set(['panel', 'settings']);

const devPreview: ViewLoader = () => import('./DevPreview').then((m) => m.DevPreview);

/** Loads the view of a window label; an unknown or missing label gets the development preview. */
export function loadViewForLabel(label: string | null): Promise<ComponentType> {
  return (windowViews.find(([name]) => name === label)?.[1] ?? devPreview)();
}
