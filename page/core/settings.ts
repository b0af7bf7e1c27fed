// The window's user settings, bound to this page's local storage, the
// window event bus and the document. Read once, when the page's entry starts them.

import { useEffect, useState } from 'preact/hooks';
import { emit, insideFramework, listen } from '../platform';
import type { Anchor, Settings } from './settings_schema';
import { pageStorage } from './page_storage';
import { createSettingsStore } from './settings_store';

export { shownFieldTexts } from './settings_schema';
export type { Anchor, FieldName, FieldPref, FieldTexts, NumberSetting, Settings, StripTimeScope, Theme } from './settings_schema';
export { overlayReapplyEvent } from './settings_store';

const store = createSettingsStore({
  storage: pageStorage,
  insideFramework,
  emit,
  listen,
  root: () => (typeof document === 'undefined' ? null : document.documentElement),
});

/**
 * Reads the stored settings over the defaults, applies the theme and, inside
 * the program, follows the other windows' changes. The page's entry calls it
 * once, before the first render.
 */
export function startSettings(): Promise<void> {
  store.load();
  return store.startSync();
}

export const getSettings = (): Settings => store.get();
/** Merges a partial change, saves, applies and broadcasts it to every window. */
export const updateSettings = (patch: Partial<Settings>): void => store.update(patch);
/** Asks the overlays to re-place themselves (and the settings window to re-read monitors). */
export const requestOverlayReapply = (): void => store.requestOverlayReapply();
export const displayAnchor = (name: string | null | undefined): Anchor => store.displayAnchor(name);
export const idleThresholdSeconds = (): number => store.idleThresholdSeconds();

/** The current settings; the calling view re-renders on every change. */
export function useSettings(): Settings {
  const [settings, setSettings] = useState(store.get);
  useEffect(() => {
    // A change between render and subscription would otherwise be missed.
    setSettings(store.get());
    return store.subscribe(() => setSettings(store.get()));
  }, []);
  return settings;
}
