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
 * Windows whose view is rendered only when the window is first shown: the
 * settings, which only the program shows (from the menus) and whose view does
 * nothing while hidden, so a window the user never opens holds no view (a few
 * megabytes of the web process). Every other hidden view has work while
 * hidden: a dialog listens for its opening event, the alert for the owner's
 * signal, the panel and the update prompt check for updates from their start,
 * and the main window answers the tray's reset of positions. (The native side
 * loads some of these pages only at their window's first show or opening
 * event; their view then renders at once, and that show waits for it.)
 */
export const viewsRenderedAtFirstShow: ReadonlySet<string> = new Set(['settings']);

const devPreview: ViewLoader = () => import('./DevPreview').then((m) => m.DevPreview);

/** Loads the view of a window label; an unknown or missing label gets the development preview. */
export function loadViewForLabel(label: string | null): Promise<ComponentType> {
  return (windowViews.find(([name]) => name === label)?.[1] ?? devPreview)();
}
