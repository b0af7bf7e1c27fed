// The page's local storage (shared by every window of the program, kept across
// starts). Storage may be missing or refuse access, and stored text may be
// broken: every read and write here fails quietly, so a caller falls back to
// its defaults and loses nothing but the stored value.

export interface PageStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

/** This page's local storage; null when there is none or the engine refuses access. */
export function pageStorage(): PageStorage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    // Some engines throw on the very access when storage is disabled.
    return null;
  }
}

/** The text stored under `key`; null when there is none or storage cannot be read. */
export function readStored(storage: () => Pick<PageStorage, 'getItem'> | null, key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

/** The JSON value stored under `key`; undefined when there is none or it is no JSON. */
export function readStoredJson(storage: () => Pick<PageStorage, 'getItem'> | null, key: string): unknown {
  const text = readStored(storage, key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

/** Stores `text` under `key`; false when storage is missing, full or refuses. */
export function writeStored(storage: () => Pick<PageStorage, 'setItem'> | null, key: string, text: string): boolean {
  try {
    const store = storage();
    store?.setItem(key, text);
    return store !== null;
  } catch {
    return false;
  }
}

/** Removes what is stored under `key`; a failure leaves it. */
export function removeStored(storage: () => Pick<PageStorage, 'removeItem'> | null, key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // nothing stored can be reached either
  }
}
