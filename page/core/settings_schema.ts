// The user settings record, its defaults, and how stored or received values
// are brought into shape. Pure: no storage, no events.
//
// Every known field is type-checked on the way in; a value of the wrong type
// falls back (to the default when loading, to the previous value when
// updating), so a stray stored value can never switch a feature off, such as
// a non-numeric idle threshold silently disabling idle detection. A number
// below what the settings window writes keeps its meaning (an idle threshold
// of 0 is the shortest one, a delay of 0 or less none); only numbers that
// would do harm are bounded. Keys this version does not know are carried
// along untouched so a newer version's settings survive a round trip through
// an older one.

import { roundHalfUp } from './duration';
import { isObject, trimmedText } from './values';

export type FieldName = 'project' | 'requirement' | 'task' | 'tno';
export type Anchor = 'top' | 'bottom';
export type Theme = 'dark' | 'light';
export type StripTimeScope = 'total' | 'active';

export interface FieldPref {
  field: FieldName;
  show: boolean;
}

export interface Settings {
  preferredDisplay: string | null;
  anchorByDisplay: Record<string, Anchor>;
  idleThresholdMin: number;
  hotspotFullWidth: boolean;
  hotspotShowDelayMs: number;
  panelHideDelayMs: number;
  /** Stored and carried; nothing reads it. */
  deepLinkMode: string;
  stripTimeScope: StripTimeScope;
  theme: Theme;
  stripFields: FieldPref[];
  appFields: FieldPref[];
}

/** The local-storage key and the broadcast event share this name. */
export const settingsStorageKey = 'vx:settings';

const defaultFieldOrder: readonly FieldPref[] = [
  { field: 'project', show: true },
  { field: 'requirement', show: true },
  { field: 'task', show: true },
  { field: 'tno', show: false },
];

const knownFieldNames = new Set<string>(defaultFieldOrder.map((f) => f.field));

export function defaultFieldList(): FieldPref[] {
  return defaultFieldOrder.map((f) => ({ ...f }));
}

/** A fresh record of the defaults (fresh field lists, fresh anchor map). */
export function defaultSettings(): Settings {
  return {
    preferredDisplay: null,
    anchorByDisplay: {},
    idleThresholdMin: 20,
    hotspotFullWidth: false,
    hotspotShowDelayMs: 0,
    panelHideDelayMs: 50,
    deepLinkMode: 'add',
    stripTimeScope: 'total',
    theme: 'dark',
    stripFields: defaultFieldList(),
    appFields: defaultFieldList(),
  };
}

type Fields = Record<string, unknown>;

/**
 * Each of the four fields exactly once: known fields in stored order (first
 * occurrence wins, `show` false only when stored as exactly false), then the
 * missing ones in default order. Anything but a list gives the default list.
 */
export function normaliseFieldList(value: unknown): FieldPref[] {
  if (!Array.isArray(value)) return defaultFieldList();
  const taken = new Set<string>();
  const out: FieldPref[] = [];
  for (const element of value) {
    if (!isObject(element)) continue;
    const field = element.field;
    if (typeof field !== 'string' || !knownFieldNames.has(field) || taken.has(field)) continue;
    taken.add(field);
    out.push({ field: field as FieldName, show: element.show !== false });
  }
  for (const f of defaultFieldOrder) if (!taken.has(f.field)) out.push({ ...f });
  return out;
}

/** The entries of a stored anchor map whose value is a known edge. */
function validAnchors(value: unknown): Record<string, Anchor> {
  const out: Record<string, Anchor> = {};
  if (!isObject(value)) return out;
  for (const [name, edge] of Object.entries(value)) if (edge === 'top' || edge === 'bottom') out[name] = edge;
  return out;
}

const isFiniteNumber = (v: unknown): boolean => typeof v === 'number' && Number.isFinite(v);

export type NumberSetting = 'idleThresholdMin' | 'hotspotShowDelayMs' | 'panelHideDelayMs';

/**
 * What the settings window lets the user write for each number setting. A
 * value read from storage, from another window or from a patch is held to
 * the maximum, so neither a delay of ages (past what a timer can hold,
 * 2^31 - 1 ms, it would fire at once) nor an idle threshold so long that idle
 * time is never noticed takes effect; below the minimum it is left as it is.
 */
export const numberSettingRanges: Readonly<Record<NumberSetting, { min: number; max: number }>> = {
  idleThresholdMin: { min: 1, max: 240 },
  hotspotShowDelayMs: { min: 0, max: 3_000 },
  panelHideDelayMs: { min: 0, max: 10_000 },
};

/** A number the settings window writes: within the whole range. */
export function clampNumberSetting(key: NumberSetting, value: number): number {
  const { min, max } = numberSettingRanges[key];
  return Math.min(max, Math.max(min, value));
}

// Scalar fields and what a usable value looks like.
const scalarChecks: { [K in keyof Settings]?: (v: unknown) => boolean } = {
  preferredDisplay: (v) => v === null || typeof v === 'string',
  idleThresholdMin: isFiniteNumber,
  hotspotFullWidth: (v) => typeof v === 'boolean',
  hotspotShowDelayMs: isFiniteNumber,
  panelHideDelayMs: isFiniteNumber,
  deepLinkMode: (v) => typeof v === 'string',
  stripTimeScope: (v) => v === 'total' || v === 'active',
  theme: (v) => v === 'dark' || v === 'light',
};

/**
 * `raw` laid over `fallback`, with every known field checked: a wrong-typed
 * scalar or a number that is not finite keeps the fallback's value, a number
 * past its maximum is held there, an anchor map keeps only its valid entries
 * (a missing or null map: empty), field lists are normalised.
 */
export function coerceSettings(raw: Fields, fallback: Settings): Settings {
  const out: Fields = { ...fallback, ...raw };
  for (const [key, check] of Object.entries(scalarChecks)) {
    if (!check!(out[key])) out[key] = fallback[key as keyof Settings];
  }
  for (const key of Object.keys(numberSettingRanges) as NumberSetting[]) {
    out[key] = Math.min(numberSettingRanges[key].max, out[key] as number);
  }
  out.anchorByDisplay = validAnchors(out.anchorByDisplay);
  out.stripFields = 'stripFields' in raw ? normaliseFieldList(raw.stripFields) : normaliseFieldList(fallback.stripFields);
  out.appFields = 'appFields' in raw ? normaliseFieldList(raw.appFields) : normaliseFieldList(fallback.appFields);
  return out as unknown as Settings;
}

/** The stored text read over the defaults; missing, empty or broken text gives the defaults. */
export function parseStoredSettings(text: string | null | undefined): Settings {
  if (!text) return defaultSettings();
  try {
    const parsed: unknown = JSON.parse(text);
    return isObject(parsed) ? coerceSettings(parsed, defaultSettings()) : defaultSettings();
  } catch {
    return defaultSettings();
  }
}

/**
 * The previous settings overwritten by the patch; the anchor map is merged
 * (a patch adds or changes monitors, never removes one). Wrong-typed patch
 * values leave the previous value in place.
 */
export function mergeSettingsPatch(prev: Settings, patch: Partial<Settings>): Settings {
  const anchorByDisplay = { ...prev.anchorByDisplay, ...validAnchors(patch.anchorByDisplay) };
  return coerceSettings({ ...prev, ...patch, anchorByDisplay }, prev);
}

/** Whether the change moves the overlays: display, hotspot width or an edge. */
export function placementChanged(prev: Settings, next: Settings): boolean {
  return (
    prev.preferredDisplay !== next.preferredDisplay ||
    prev.hotspotFullWidth !== next.hotspotFullWidth ||
    JSON.stringify(prev.anchorByDisplay) !== JSON.stringify(next.anchorByDisplay)
  );
}

/** The edge of a monitor; "top" for an unknown or empty name. */
export function anchorOf(settings: Settings, name: string | null | undefined): Anchor {
  if (!name) return 'top';
  return Object.prototype.hasOwnProperty.call(settings.anchorByDisplay, name) ? settings.anchorByDisplay[name] : 'top';
}

/** The idle threshold in whole seconds, at least 1 (also for a threshold of 0 or less). */
export function idleThresholdSecondsOf(settings: Settings): number {
  return Math.max(1, roundHalfUp(settings.idleThresholdMin * 60));
}

/** The four texts a request, history entry or offered task can show. */
export interface FieldTexts {
  tno?: string | null;
  project?: string | null;
  desc?: string | null;
  task?: string | null;
}

const rowKeyOfField: Record<FieldName, keyof FieldTexts> = {
  tno: 'tno',
  project: 'project',
  requirement: 'desc',
  task: 'task',
};

/** The trimmed texts of the shown fields in list order; empty and missing ones left out. */
export function shownFieldTexts(row: FieldTexts, prefs: readonly FieldPref[]): string[] {
  const out: string[] = [];
  for (const pref of prefs) {
    if (!pref.show) continue;
    const value = row[rowKeyOfField[pref.field]];
    const text = trimmedText(value);
    if (text) out.push(text);
  }
  return out;
}
