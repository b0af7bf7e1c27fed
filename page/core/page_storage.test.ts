import { describe, expect, it } from 'vitest';
import { readStored, readStoredJson, removeStored, writeStored, type PageStorage } from './page_storage';

function memory(initial: Record<string, string> = {}): PageStorage & { data: Map<string, string> } {
  const data = new Map(Object.entries(initial));
  return {
    data,
    getItem: (key) => data.get(key) ?? null,
    setItem: (key, value) => void data.set(key, value),
    removeItem: (key) => void data.delete(key),
  };
}

const refusing: PageStorage = {
  getItem: () => {
    throw new Error('SecurityError');
  },
  setItem: () => {
    throw new Error('QuotaExceededError');
  },
  removeItem: () => {
    throw new Error('SecurityError');
  },
};

describe('page storage', () => {
  it('reads, writes and removes text and JSON', () => {
    const store = memory({ json: '{"x":1}', text: 'abc' });
    expect(readStored(() => store, 'text')).toBe('abc');
    expect(readStoredJson(() => store, 'json')).toEqual({ x: 1 });
    expect(writeStored(() => store, 'new', 'v')).toBe(true);
    removeStored(() => store, 'text');
    expect([...store.data.keys()]).toEqual(['json', 'new']);
  });

  it.each([
    ['no storage', () => null],
    ['a storage that refuses', () => refusing],
    ['the access itself throwing', (): PageStorage => {
      throw new Error('SecurityError');
    }],
  ])('%s: reads give nothing, writes report false, nothing throws', (_name, storage) => {
    expect(readStored(storage, 'k')).toBeNull();
    expect(readStoredJson(storage, 'k')).toBeUndefined();
    expect(writeStored(storage, 'k', 'v')).toBe(false);
    expect(() => removeStored(storage, 'k')).not.toThrow();
  });

  it('a stored text that is no JSON reads as nothing', () => {
    const store = memory({ broken: '{"x":' });
    expect(readStoredJson(() => store, 'broken')).toBeUndefined();
    expect(readStoredJson(() => store, 'missing')).toBeUndefined();
  });
});
