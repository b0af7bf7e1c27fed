import { describe, expect, it, vi } from 'vitest';
import { defaultFieldList } from '../core/settings_schema';
import { readAutostart, switchAutostart } from './autostart';
import { displayLabel, firstShownIndex, moveEntry, numberFields, numberFieldValue, toggleEntry } from './settings_model';

describe('number fields', () => {
  it.each([
    ['idleThresholdMin', '0', 1],
    ['idleThresholdMin', '300', 240],
    ['idleThresholdMin', '2.5', 3],
    ['idleThresholdMin', '', 1],
    ['idleThresholdMin', 'x', 1],
    ['idleThresholdMin', '-3', 1],
    ['hotspotShowDelayMs', '-5', 0],
    ['hotspotShowDelayMs', '75', 75],
    ['hotspotShowDelayMs', '99999', 3000],
    ['panelHideDelayMs', '', 0],
    ['panelHideDelayMs', '10000.4', 10000],
  ] as const)('%s: "%s" writes %d', (key, text, written) => {
    expect(numberFieldValue(text, numberFields[key])).toBe(written);
  });
});

describe('field lists', () => {
  it('moves an entry by one and never beyond the ends', () => {
    const list = defaultFieldList();
    expect(moveEntry(list, 1, 'up').map((p) => p.field)).toEqual(['requirement', 'project', 'task', 'tno']);
    expect(moveEntry(list, 3, 'down')).toEqual(list);
    expect(moveEntry(list, 0, 'up')).toEqual(list);
    expect(list[0].field).toBe('project'); // the original stays as it was
  });

  it('switches one entry and finds the first shown one, also below hidden ones', () => {
    const list = toggleEntry(toggleEntry(defaultFieldList(), 0), 1);
    expect(list.map((p) => p.show)).toEqual([false, false, true, false]);
    expect(firstShownIndex(list)).toBe(2);
    expect(firstShownIndex(list.map((p) => ({ ...p, show: false })))).toBe(-1);
  });
});

describe('displayLabel', () => {
  const display = (name: string | null) => ({ name, position: { x: 0, y: 0 }, size: { width: 2560, height: 1440 }, scaleFactor: 2 });
  it.each([
    [display('DP-1'), 0, 'DP-1', 'Displej 1 · 2560×1440 · hlavní'],
    [display('DP-2'), 1, 'DP-1', 'Displej 2 · 2560×1440'],
    [display(null), 2, null, 'Displej 3 · 2560×1440'],
  ])('%#', (d, i, primary, label) => {
    expect(displayLabel(d, i, primary)).toBe(label);
  });
});

describe('autostart', () => {
  it('switches, reads back, and keeps the former state with the failure text', async () => {
    const invoke = vi.fn(async (cmd: string) => (cmd === 'plugin:autostart|is_enabled' ? true : null));
    await expect(switchAutostart(true, false, { insideFramework: true, invoke })).resolves.toEqual({ on: true, error: null });
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['plugin:autostart|enable', 'plugin:autostart|is_enabled']);

    const failing = async () => {
      throw 'Permission denied (os error 13)';
    };
    await expect(switchAutostart(false, true, { insideFramework: true, invoke: failing })).resolves.toEqual({
      on: true,
      error: 'Permission denied (os error 13)',
    });
    await expect(readAutostart({ insideFramework: true, invoke: failing })).resolves.toBe(false);
  });

  it('outside the program only flips its own state', async () => {
    const invoke = vi.fn();
    await expect(switchAutostart(true, false, { insideFramework: false, invoke })).resolves.toEqual({ on: true, error: null });
    expect(invoke).not.toHaveBeenCalled();
  });
});
