// What the settings window computes: labels, the number fields' reading of
// typed text, and the edits of the field lists. Pure.
import { roundHalfUp } from '../core/duration';
import type { FieldName, FieldPref, NumberSetting } from '../core/settings';
// The schema itself, not the window's settings store: this module stays pure.
import { clampNumberSetting, numberSettingRanges } from '../core/settings_schema';
import type { Monitor } from '../platform';

export const fieldLabels: Record<FieldName, string> = {
  project: 'Projekt',
  requirement: 'Požadavek',
  task: 'Úkol',
  tno: 'ID úkolu (T)',
};

/** "Displej 2 · 2560×1440 · hlavní": position counted from 0, size in physical pixels. */
export function displayLabel(display: Monitor, position: number, primaryName: string | null): string {
  const primary = display.name !== null && display.name !== undefined && display.name === primaryName;
  return `Displej ${position + 1} · ${display.size.width}×${display.size.height}${primary ? ' · hlavní' : ''}`;
}

export type { NumberSetting } from '../core/settings';

export interface NumberField {
  key: NumberSetting;
  min: number;
  max: number;
  step: number;
  fallback: number;
  unit: string;
}

export const numberFields: Record<NumberSetting, NumberField> = {
  idleThresholdMin: { key: 'idleThresholdMin', ...numberSettingRanges.idleThresholdMin, step: 1, fallback: 1, unit: 'min' },
  hotspotShowDelayMs: { key: 'hotspotShowDelayMs', ...numberSettingRanges.hotspotShowDelayMs, step: 50, fallback: 0, unit: 'ms' },
  panelHideDelayMs: { key: 'panelHideDelayMs', ...numberSettingRanges.panelHideDelayMs, step: 100, fallback: 0, unit: 'ms' },
};

/** The value a typed text writes: zero or no number gives the fallback; rounded halves up, then clamped. */
export function numberFieldValue(text: string, field: NumberField): number {
  const n = Number(text);
  const read = n === 0 || !Number.isFinite(n) ? field.fallback : roundHalfUp(n);
  return clampNumberSetting(field.key, read);
}

/** A copy with the entry at `index` swapped with its neighbour; the same list when that leaves the ends. */
export function moveEntry(list: readonly FieldPref[], index: number, dir: 'up' | 'down'): FieldPref[] {
  const other = dir === 'up' ? index - 1 : index + 1;
  if (index < 0 || index >= list.length || other < 0 || other >= list.length) return [...list];
  const copy = list.map((p) => ({ ...p }));
  [copy[index], copy[other]] = [copy[other], copy[index]];
  return copy;
}

/** A copy with the `show` of one entry switched. */
export function toggleEntry(list: readonly FieldPref[], index: number): FieldPref[] {
  return list.map((p, i) => (i === index ? { ...p, show: !p.show } : { ...p }));
}

/** The index of the first shown entry, -1 when none is shown. */
export function firstShownIndex(list: readonly FieldPref[]): number {
  return list.findIndex((p) => p.show);
}
