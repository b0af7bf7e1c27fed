import { describe, expect, it } from 'vitest';
import { fieldOf, isObject, nonEmptyText, trimmedText } from './values';

describe('shape checks', () => {
  it.each([
    [{ a: 1 }, true, 1],
    [[1], false, undefined],
    [null, false, undefined],
    ['a', false, undefined],
    [new Error('x'), true, undefined],
  ])('%j: an object %s, field a %s', (value, object, a) => {
    expect(isObject(value)).toBe(object);
    expect(fieldOf(value, 'a')).toBe(a);
  });

  it.each([
    ['x', 'x', 'x'],
    [' x ', ' x ', 'x'],
    ['  ', '  ', undefined],
    ['', undefined, undefined],
    [7, undefined, undefined],
    [null, undefined, undefined],
  ])('%j: non-empty %j, trimmed %j', (value, nonEmpty, trimmed) => {
    expect(nonEmptyText(value)).toBe(nonEmpty);
    expect(trimmedText(value)).toBe(trimmed);
  });
});
