import { describe, expect, it } from 'vitest';
import {
  anchorOf,
  defaultFieldList,
  defaultSettings,
  idleThresholdSecondsOf,
  mergeSettingsPatch,
  normaliseFieldList,
  parseStoredSettings,
  placementChanged,
  shownFieldTexts,
  type Settings,
} from './settings_schema';

const defaultList = [
  { field: 'project', show: true },
  { field: 'requirement', show: true },
  { field: 'task', show: true },
  { field: 'tno', show: false },
];

describe('defaultSettings', () => {
  it('holds the defaults in field order with fresh lists each time', () => {
    const a = defaultSettings();
    expect(a).toEqual({
      preferredDisplay: null,
      anchorByDisplay: {},
      idleThresholdMin: 20,
      hotspotFullWidth: false,
      hotspotShowDelayMs: 0,
      panelHideDelayMs: 50,
      deepLinkMode: 'add',
      stripTimeScope: 'total',
      theme: 'dark',
      stripFields: defaultList,
      appFields: defaultList,
    });
    expect(Object.keys(a)).toEqual(Object.keys(defaultSettings()));
    a.stripFields[0].show = false;
    a.anchorByDisplay.X = 'bottom';
    expect(defaultSettings().stripFields[0].show).toBe(true);
    expect(defaultSettings().anchorByDisplay).toEqual({});
    expect(a.appFields[0].show).toBe(true);
  });
});

describe('normaliseFieldList', () => {
  it.each<[string, unknown, unknown]>([
    [
      'duplicates and foreign fields dropped, missing ones appended in default order',
      [{ field: 'tno', show: true }, { field: 'project', show: false }, { field: 'tno', show: false }, { field: 'owner', show: true }],
      [
        { field: 'tno', show: true },
        { field: 'project', show: false },
        { field: 'requirement', show: true },
        { field: 'task', show: true },
      ],
    ],
    [
      'show is false only when exactly false',
      [{ field: 'task' }, { field: 'project', show: 0 }, { field: 'tno', show: 'false' }, { field: 'requirement', show: false }],
      [
        { field: 'task', show: true },
        { field: 'project', show: true },
        { field: 'tno', show: true },
        { field: 'requirement', show: false },
      ],
    ],
    ['non-objects inside the list skipped', [null, 'tno', 3, ['task'], { field: 'task', show: false }], [
      { field: 'task', show: false },
      { field: 'project', show: true },
      { field: 'requirement', show: true },
      { field: 'tno', show: false },
    ]],
    ['an empty list', [], defaultList],
    ['not a list', { field: 'tno' }, defaultList],
    ['null', null, defaultList],
  ])('%s', (_label, stored, expected) => {
    expect(normaliseFieldList(stored)).toEqual(expected);
  });
});

describe('parseStoredSettings', () => {
  it.each([
    ['nothing stored', null],
    ['empty text', ''],
    ['text that is not JSON', '{theme: light'],
    ['JSON that is not a record', '[1,2]'],
    ['JSON null', 'null'],
  ])('gives the defaults for %s', (_label, text) => {
    expect(parseStoredSettings(text)).toEqual(defaultSettings());
  });

  it('fills everything but a stored theme from the defaults', () => {
    expect(parseStoredSettings('{"theme":"light"}')).toEqual({ ...defaultSettings(), theme: 'light' });
  });

  it('keeps keys it does not know', () => {
    const s = parseStoredSettings('{"futureOption":{"a":1},"idleThresholdMin":30}') as Settings & Record<string, unknown>;
    expect(s.futureOption).toEqual({ a: 1 });
    expect(s.idleThresholdMin).toBe(30);
  });

  it.each<[string, Record<string, unknown>]>([
    ['a text idle threshold', { idleThresholdMin: '30' }],
    ['a null idle threshold', { idleThresholdMin: null }],
    ['a text delay', { hotspotShowDelayMs: '100', panelHideDelayMs: true }],
    ['an unknown theme', { theme: 'blue' }],
    ['an unknown strip scope', { stripTimeScope: 'all' }],
    ['a numeric display name', { preferredDisplay: 3 }],
    ['a text hotspot flag', { hotspotFullWidth: 'yes' }],
    ['a numeric deep-link mode', { deepLinkMode: 1 }],
    ['an anchor map that is a list', { anchorByDisplay: ['top'] }],
    ['a null anchor map', { anchorByDisplay: null }],
  ])('falls back to the default for %s', (_label, stored) => {
    expect(parseStoredSettings(JSON.stringify(stored))).toEqual(defaultSettings());
  });

  it.each<[string, string, Partial<Settings>]>([
    ['an idle threshold of 1e308 minutes', '{"idleThresholdMin":1e308}', { idleThresholdMin: 240 }],
    ['an idle threshold that reads as infinite', '{"idleThresholdMin":1e999}', {}],
    ['delays of 1e15 ms', '{"hotspotShowDelayMs":1e15,"panelHideDelayMs":1e15}', { hotspotShowDelayMs: 3_000, panelHideDelayMs: 10_000 }],
    ['delays past what a timer holds', `{"hotspotShowDelayMs":${2 ** 31},"panelHideDelayMs":1e999}`, { hotspotShowDelayMs: 3_000 }],
  ])('bounds %s', (_label, stored, bounded) => {
    expect(parseStoredSettings(stored)).toEqual({ ...defaultSettings(), ...bounded });
  });

  it.each<[string, Partial<Settings>]>([
    ['an idle threshold of 0 minutes', { idleThresholdMin: 0 }],
    ['an idle threshold of 0.001 minutes', { idleThresholdMin: 0.001 }],
    ['a negative idle threshold', { idleThresholdMin: -5 }],
    ['negative delays', { hotspotShowDelayMs: -1, panelHideDelayMs: -50 }],
    ['values at the ends of the ranges', { idleThresholdMin: 240, hotspotShowDelayMs: 0, panelHideDelayMs: 10_000 }],
  ])('keeps %s as stored', (_label, stored) => {
    expect(parseStoredSettings(JSON.stringify(stored))).toEqual({ ...defaultSettings(), ...stored });
  });

  it('checks field by field: one bad value leaves the good ones in place', () => {
    const s = parseStoredSettings(
      JSON.stringify({
        idleThresholdMin: 'soon',
        theme: 'light',
        preferredDisplay: 'DP-1',
        anchorByDisplay: { 'DP-1': 'bottom', 'HDMI-1': 'left', 'DP-2': 'top' },
        stripFields: [{ field: 'tno', show: true }],
        appFields: 'none',
      }),
    );
    expect(s.idleThresholdMin).toBe(20);
    expect(s.theme).toBe('light');
    expect(s.preferredDisplay).toBe('DP-1');
    expect(s.anchorByDisplay).toEqual({ 'DP-1': 'bottom', 'DP-2': 'top' });
    expect(s.stripFields.map((f) => `${f.field}:${f.show}`)).toEqual(['tno:true', 'project:true', 'requirement:true', 'task:true']);
    expect(s.appFields).toEqual(defaultFieldList());
  });
});

describe('mergeSettingsPatch', () => {
  const prev: Settings = { ...defaultSettings(), anchorByDisplay: { A: 'top' }, idleThresholdMin: 45 };

  it('merges anchor maps instead of replacing them', () => {
    const next = mergeSettingsPatch(prev, { anchorByDisplay: { B: 'bottom' } });
    expect(next.anchorByDisplay).toEqual({ A: 'top', B: 'bottom' });
    expect(mergeSettingsPatch(next, { anchorByDisplay: { A: 'bottom' } }).anchorByDisplay).toEqual({ A: 'bottom', B: 'bottom' });
    expect(prev.anchorByDisplay).toEqual({ A: 'top' });
  });

  it.each<[string, Partial<Settings>, Partial<Settings>]>([
    ['an idle threshold below the minimum is kept', { idleThresholdMin: 0.001 }, { idleThresholdMin: 0.001 }],
    ['an idle threshold past the maximum is bounded', { idleThresholdMin: 1e308 }, { idleThresholdMin: 240 }],
    ['an infinite delay keeps the previous one', { panelHideDelayMs: Number.POSITIVE_INFINITY }, { panelHideDelayMs: 50 }],
    ['a delay past the maximum is bounded', { hotspotShowDelayMs: 2 ** 31 }, { hotspotShowDelayMs: 3_000 }],
  ])('%s', (_label, patch, expected) => {
    expect(mergeSettingsPatch(prev, patch)).toEqual({ ...prev, ...expected });
  });

  it('keeps the previous value for a wrong-typed patch value', () => {
    const patch = { idleThresholdMin: Number.NaN, theme: 'neon', anchorByDisplay: { A: 'middle' } } as unknown as Partial<Settings>;
    const next = mergeSettingsPatch(prev, patch);
    expect(next.idleThresholdMin).toBe(45);
    expect(next.theme).toBe('dark');
    expect(next.anchorByDisplay).toEqual({ A: 'top' });
  });
});

describe('placementChanged', () => {
  const base = defaultSettings();
  it.each<[string, Partial<Settings>, boolean]>([
    ['another display', { preferredDisplay: 'DP-1' }, true],
    ['hotspot width', { hotspotFullWidth: true }, true],
    ['an edge', { anchorByDisplay: { A: 'bottom' } }, true],
    ['theme', { theme: 'light' }, false],
    ['strip scope', { stripTimeScope: 'active' }, false],
    ['delays', { hotspotShowDelayMs: 500, panelHideDelayMs: 1_000 }, false],
    ['idle threshold', { idleThresholdMin: 5 }, false],
    ['field lists', { stripFields: [], appFields: [] }, false],
  ])('%s: %s', (_label, patch, changed) => {
    expect(placementChanged(base, { ...base, ...patch })).toBe(changed);
  });
});

describe('helpers', () => {
  it.each([
    ['A', 'bottom'],
    ['B', 'top'],
    ['', 'top'],
    [null, 'top'],
    ['constructor', 'top'],
  ])('anchorOf(%s) = %s', (name, edge) => {
    expect(anchorOf({ ...defaultSettings(), anchorByDisplay: { A: 'bottom' } }, name)).toBe(edge);
  });

  // Through the path a stored value takes: the stored text, read over the defaults.
  it.each([
    ['0', 1],
    ['0.001', 1],
    ['-5', 1],
    ['20', 1_200],
    ['1.5', 90],
    ['0.0125', 1], // 0.75 s rounds up to 1
    ['0.025', 2], // 1.5 s: halves go up
    ['1e308', 14_400],
    ['1e999', 1_200],
    ['"5"', 1_200],
  ])('a stored idle threshold of %s min is %s s', (minutes, seconds) => {
    expect(idleThresholdSecondsOf(parseStoredSettings(`{"idleThresholdMin":${minutes}}`))).toBe(seconds);
  });

  it('shownFieldTexts gives trimmed shown texts in list order, blanks left out', () => {
    const row = { tno: 'T7', project: ' Projekt ', desc: 'Požadavek', task: '   ' };
    expect(shownFieldTexts(row, defaultFieldList())).toEqual(['Projekt', 'Požadavek']);
    expect(
      shownFieldTexts({ tno: 'T7', project: null, desc: 'D' }, [
        { field: 'tno', show: true },
        { field: 'task', show: true },
        { field: 'project', show: true },
        { field: 'requirement', show: false },
      ]),
    ).toEqual(['T7']);
  });
});
