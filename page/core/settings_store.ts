// One window's copy of the user settings: loaded from local storage at page
// start, changed by `update` (save, theme, local subscribers, broadcast to the
// other windows) and replaced by broadcasts from the other windows. Storage,
// the event bus and the document root come in as dependencies so the whole
// flow runs in tests without a browser.

import {
  anchorOf,
  coerceSettings,
  defaultSettings,
  idleThresholdSecondsOf,
  mergeSettingsPatch,
  parseStoredSettings,
  placementChanged,
  settingsStorageKey,
  type Anchor,
  type Settings,
} from './settings_schema';
import { readStored, writeStored, type PageStorage } from './page_storage';
import { isObject } from './values';

export const settingsEvent = 'vx:settings';
export const overlayReapplyEvent = 'vx:overlay-reapply';

export interface SettingsDeps {
  /** Null when the page has no usable storage. */
  storage: () => Pick<PageStorage, 'getItem' | 'setItem'> | null;
  insideFramework: boolean;
  emit: (event: string, payload?: unknown) => Promise<void>;
  listen: <T>(event: string, handler: (payload: T) => void) => Promise<() => void>;
  /** The document's root element, or null without a document. */
  root: () => { setAttribute(name: string, value: string): void } | null;
}

export interface SettingsStore {
  load(): Settings;
  save(): void;
  get(): Settings;
  subscribe(callback: () => void): () => void;
  update(patch: Partial<Settings>): void;
  requestOverlayReapply(): void;
  startSync(): Promise<void>;
  applyTheme(theme?: string): void;
  displayAnchor(name: string | null | undefined): Anchor;
  idleThresholdSeconds(): number;
}

export function createSettingsStore(deps: SettingsDeps): SettingsStore {
  let current: Settings = defaultSettings();
  let listening = false;
  const subscribers = new Set<() => void>();

  const notify = (): void => {
    for (const callback of [...subscribers]) callback();
  };

  // Broadcasts are fire-and-forget; a failed emission changes nothing here.
  const broadcast = (event: string, payload?: unknown): void => {
    if (!deps.insideFramework) return;
    deps.emit(event, payload).catch(() => undefined);
  };

  const store: SettingsStore = {
    load() {
      current = parseStoredSettings(readStored(deps.storage, settingsStorageKey));
      return current;
    },

    save() {
      // A full or blocked storage still leaves the settings applied in every running window.
      writeStored(deps.storage, settingsStorageKey, JSON.stringify(current));
    },

    get: () => current,

    subscribe(callback) {
      subscribers.add(callback);
      return () => {
        subscribers.delete(callback);
      };
    },

    update(patch) {
      const prev = current;
      current = mergeSettingsPatch(prev, patch);
      store.save();
      store.applyTheme();
      notify();
      broadcast(settingsEvent, current);
      if (placementChanged(prev, current)) broadcast(overlayReapplyEvent);
    },

    requestOverlayReapply() {
      broadcast(overlayReapplyEvent);
    },

    async startSync() {
      store.applyTheme();
      if (!deps.insideFramework || listening) return;
      listening = true;
      await deps.listen<unknown>(settingsEvent, (payload) => {
        // Another window saved already; take the broadcast as it stands,
        // checked like stored settings, and ignore anything that is no record.
        if (!isObject(payload)) return;
        current = coerceSettings(payload, defaultSettings());
        store.applyTheme();
        notify();
      });
    },

    applyTheme(theme = current.theme) {
      deps.root()?.setAttribute('data-theme', theme);
    },

    displayAnchor: (name) => anchorOf(current, name),

    idleThresholdSeconds: () => idleThresholdSecondsOf(current),
  };
  return store;
}
