import { describe, expect, it } from 'vitest';
import { defaultSettings, settingsStorageKey, type Settings } from './settings_schema';
import { createSettingsStore, overlayReapplyEvent, settingsEvent, type SettingsDeps } from './settings_store';

/** A store over an in-memory storage and a recording event bus shared by several "windows". */
function harness(opts: { stored?: string | null; insideFramework?: boolean; brokenStorage?: boolean } = {}) {
  const data = new Map<string, string>();
  if (opts.stored != null) data.set(settingsStorageKey, opts.stored);
  const emitted: { event: string; payload: unknown }[] = [];
  const handlers = new Map<string, ((payload: unknown) => void)[]>();
  const attributes: Record<string, string> = {};
  let listenCalls = 0;
  const storage = {
    getItem: (key: string) => {
      if (opts.brokenStorage) throw new Error('SecurityError');
      return data.get(key) ?? null;
    },
    setItem: (key: string, value: string) => {
      if (opts.brokenStorage) throw new Error('QuotaExceededError');
      data.set(key, value);
    },
  };
  const deps: SettingsDeps = {
    storage: () => storage,
    insideFramework: opts.insideFramework ?? true,
    emit: async (event, payload) => {
      emitted.push({ event, payload });
    },
    listen: async <T,>(event: string, handler: (payload: T) => void) => {
      listenCalls += 1;
      const list = handlers.get(event) ?? [];
      list.push(handler as (payload: unknown) => void);
      handlers.set(event, list);
      return () => undefined;
    },
    root: () => ({ setAttribute: (name: string, value: string) => void (attributes[name] = value) }),
  };
  const store = createSettingsStore(deps);
  store.load();
  return {
    store,
    data,
    emitted,
    attributes,
    events: () => emitted.map((e) => e.event),
    deliver: (event: string, payload: unknown) => handlers.get(event)?.forEach((h) => h(payload)),
    listenCalls: () => listenCalls,
  };
}

describe('loading', () => {
  it('starts with the defaults and the dark theme when nothing is stored', async () => {
    const h = harness();
    await h.store.startSync();
    expect(h.store.get()).toEqual(defaultSettings());
    expect(h.attributes['data-theme']).toBe('dark');
  });

  it('applies a stored light theme at sync start', async () => {
    const h = harness({ stored: '{"theme":"light"}' });
    await h.store.startSync();
    expect(h.attributes['data-theme']).toBe('light');
  });

  it('falls back to the defaults when storage cannot be read', () => {
    const h = harness({ brokenStorage: true });
    expect(h.store.get()).toEqual(defaultSettings());
  });

  it('keeps a non-numeric idle threshold from disabling idle detection', () => {
    const h = harness({ stored: '{"idleThresholdMin":"off"}' });
    expect(h.store.idleThresholdSeconds()).toBe(1_200);
  });
});

describe('number settings, stored, broadcast or patched', () => {
  // Below its minimum a value keeps its meaning (an idle threshold of 0 or
  // 0.001 min is 1 s); only a value that would do harm is bounded.
  const arrive: Record<string, (text: string) => Promise<ReturnType<typeof harness>>> = {
    stored: async (text) => harness({ stored: text }),
    broadcast: async (text) => {
      const h = harness();
      await h.store.startSync();
      h.deliver(settingsEvent, { ...defaultSettings(), ...JSON.parse(text) });
      return h;
    },
    patched: async (text) => {
      const h = harness();
      h.store.update(JSON.parse(text) as Partial<Settings>);
      return h;
    },
  };
  const cases: Array<[string, string, [number, number, number]]> = [
    ['an idle threshold of 0 min', '{"idleThresholdMin":0}', [1, 0, 50]],
    ['an idle threshold of 0.001 min', '{"idleThresholdMin":0.001}', [1, 0, 50]],
    ['negative values', '{"idleThresholdMin":-5,"hotspotShowDelayMs":-1,"panelHideDelayMs":-50}', [1, -1, -50]],
    ['values past the maxima', `{"idleThresholdMin":1e308,"hotspotShowDelayMs":${2 ** 31},"panelHideDelayMs":1e15}`, [14_400, 3_000, 10_000]],
    ['values that read as infinite', '{"idleThresholdMin":1e999,"hotspotShowDelayMs":1e999,"panelHideDelayMs":-1e999}', [1_200, 0, 50]],
  ];
  describe.each(Object.keys(arrive))('%s', (path) => {
    it.each(cases)('%s: idle threshold seconds and the two delays', async (_label, text, [idleSeconds, showDelay, hideDelay]) => {
      const h = await arrive[path](text);
      expect([h.store.idleThresholdSeconds(), h.store.get().hotspotShowDelayMs, h.store.get().panelHideDelayMs]).toEqual([
        idleSeconds,
        showDelay,
        hideDelay,
      ]);
    });
  });
});

describe('updateSettings', () => {
  it('saves, applies the theme, notifies, then broadcasts the whole record', () => {
    const h = harness();
    let notified = 0;
    h.store.subscribe(() => {
      notified += 1;
      // Subscribers already see the saved, themed state.
      expect(JSON.parse(h.data.get(settingsStorageKey)!).theme).toBe('light');
      expect(h.attributes['data-theme']).toBe('light');
    });
    h.store.update({ theme: 'light' });
    expect(notified).toBe(1);
    expect(h.emitted).toEqual([{ event: settingsEvent, payload: h.store.get() }]);
  });

  it('sends a reapply when an edge is added, and not when the same call repeats', () => {
    const h = harness({ stored: JSON.stringify({ anchorByDisplay: { A: 'top' } }) });
    h.store.update({ anchorByDisplay: { B: 'bottom' } });
    expect(h.store.get().anchorByDisplay).toEqual({ A: 'top', B: 'bottom' });
    expect(h.events()).toEqual([settingsEvent, overlayReapplyEvent]);
    h.emitted.length = 0;
    h.store.update({ anchorByDisplay: { B: 'bottom' } });
    expect(h.events()).toEqual([settingsEvent]);
  });

  it.each<[string, Partial<Settings>, boolean]>([
    ['display', { preferredDisplay: 'HDMI-1' }, true],
    ['display back to primary', { preferredDisplay: null }, false],
    ['hotspot width', { hotspotFullWidth: true }, true],
    ['theme', { theme: 'light' }, false],
    ['strip scope', { stripTimeScope: 'active' }, false],
    ['delays', { hotspotShowDelayMs: 300, panelHideDelayMs: 900 }, false],
    ['field lists', { stripFields: [{ field: 'tno', show: true }], appFields: [] }, false],
    ['idle threshold', { idleThresholdMin: 5 }, false],
  ])('a change of %s sends reapply: %s', (_label, patch, reapply) => {
    const h = harness();
    h.store.update(patch);
    expect(h.events()).toEqual(reapply ? [settingsEvent, overlayReapplyEvent] : [settingsEvent]);
  });

  it('persists across a restart of the window', () => {
    const h = harness();
    h.store.update({ idleThresholdMin: 7, stripTimeScope: 'active' });
    const next = harness({ stored: h.data.get(settingsStorageKey)! });
    expect(next.store.get()).toEqual(h.store.get());
  });

  it('keeps unknown stored keys when saving again', () => {
    const h = harness({ stored: '{"futureOption":42}' });
    h.store.update({ theme: 'light' });
    expect(JSON.parse(h.data.get(settingsStorageKey)!).futureOption).toBe(42);
  });

  it('still applies the change when saving fails', () => {
    const h = harness({ brokenStorage: true });
    h.store.update({ theme: 'light' });
    expect(h.store.get().theme).toBe('light');
    expect(h.attributes['data-theme']).toBe('light');
  });

  it('sends nothing outside the program', () => {
    const h = harness({ insideFramework: false });
    h.store.update({ preferredDisplay: 'X' });
    h.store.requestOverlayReapply();
    expect(h.emitted).toEqual([]);
    expect(h.store.get().preferredDisplay).toBe('X');
  });

  it('survives a failing emission (no unhandled rejection)', async () => {
    const store = createSettingsStore({
      storage: () => null,
      insideFramework: true,
      emit: () => Promise.reject(new Error('bridge gone')),
      listen: async () => () => undefined,
      root: () => null,
    });
    expect(() => store.update({ preferredDisplay: 'X' })).not.toThrow();
    await new Promise((r) => setTimeout(r, 0));
    expect(store.get().preferredDisplay).toBe('X');
  });
});

describe('requestOverlayReapply', () => {
  it('emits the reapply event with no payload', () => {
    const h = harness();
    h.store.requestOverlayReapply();
    expect(h.emitted).toEqual([{ event: overlayReapplyEvent, payload: undefined }]);
  });
});

describe('settings broadcasts from other windows', () => {
  it('replace the settings without saving, apply the theme and notify', async () => {
    const h = harness();
    await h.store.startSync();
    let notified = 0;
    h.store.subscribe(() => (notified += 1));
    const incoming = { ...defaultSettings(), theme: 'light', idleThresholdMin: 3 };
    h.deliver(settingsEvent, incoming);
    expect(h.store.get()).toEqual(incoming);
    expect(h.attributes['data-theme']).toBe('light');
    expect(notified).toBe(1);
    expect(h.data.has(settingsStorageKey)).toBe(false);
  });

  it('are checked like stored settings, and a payload that is no record is ignored', async () => {
    const h = harness({ stored: '{"theme":"light"}' });
    await h.store.startSync();
    h.deliver(settingsEvent, 'garbage');
    h.deliver(settingsEvent, null);
    expect(h.store.get().theme).toBe('light');
    h.deliver(settingsEvent, { theme: 'light', idleThresholdMin: 'x', stripFields: 'x' });
    expect(h.store.get().idleThresholdMin).toBe(20);
    expect(h.store.get().stripFields).toEqual(defaultSettings().stripFields);
  });

  it('are listened to once, and only inside the program', async () => {
    const inside = harness();
    await inside.store.startSync();
    await inside.store.startSync();
    expect(inside.listenCalls()).toBe(1);
    const outside = harness({ insideFramework: false });
    await outside.store.startSync();
    expect(outside.listenCalls()).toBe(0);
  });
});

describe('unsubscribe', () => {
  it('stops notifications', () => {
    const h = harness();
    let notified = 0;
    const stop = h.store.subscribe(() => (notified += 1));
    stop();
    h.store.update({ theme: 'light' });
    expect(notified).toBe(0);
  });
});

describe('displayAnchor', () => {
  it('reads the current map', () => {
    const h = harness();
    h.store.update({ anchorByDisplay: { 'DP-1': 'bottom' } });
    expect(h.store.displayAnchor('DP-1')).toBe('bottom');
    expect(h.store.displayAnchor('DP-2')).toBe('top');
    expect(h.store.displayAnchor('')).toBe('top');
  });
});
