// The window's user settings, bound to this page's local storage, the
// window event bus and the document. Read once when the module loads.

import { useEffect, useState } from 'preact/hooks';
import { emit, insideFramework, listen } from '../platform';
import type { Anchor, Settings } from './settings_schema';
import { createSettingsStore, type SettingsStorage } from './settings_store';

export {
  defaultFieldList,
  defaultSettings,
  normaliseFieldList,
  settingsStorageKey,
  shownFieldTexts,
} from './settings_schema';
export type { Anchor, FieldName, FieldPref, FieldTexts, Settings, StripTimeScope, Theme } from './settings_schema';
export { overlayReapplyEvent, settingsEvent } from './settings_store';

function pageStorage(): SettingsStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    // Some engines throw on the very access when storage is disabled.
    return null;
  }
}

const store = createSettingsStore({
  storage: pageStorage,
  insideFramework,
  emit,
  listen,
  root: () => (typeof document === 'undefined' ? null : document.documentElement),
});

store.load();

/** Re-reads local storage over the defaults; the page does this once at start. */
export const loadSettings = (): Settings => store.load();
/** Writes the current settings to local storage; failures are ignored. */
export const saveSettings = (): void => store.save();
export const getSettings = (): Settings => store.get();
/** Calls back after every change of this window's settings; returns the unsubscribe. */
export const subscribeSettings = (callback: () => void): (() => void) => store.subscribe(callback);
/** Merges a partial change, saves, applies and broadcasts it to every window. */
export const updateSettings = (patch: Partial<Settings>): void => store.update(patch);
/** Asks the overlays to re-place themselves (and the settings window to re-read monitors). */
export const requestOverlayReapply = (): void => store.requestOverlayReapply();
/** Applies the theme now and, inside the program, follows other windows' changes. */
export const startSettingsSync = (): Promise<void> => store.startSync();
export const applyTheme = (theme?: string): void => store.applyTheme(theme);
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
