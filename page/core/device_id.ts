// The id under which brix knows this computer.
import { readStored, writeStored, type PageStorage } from './page_storage';

export const deviceIdKey = 'brix_device_id';

/**
 * The stored device id, or a new random one that is stored for next time.
 * Without usable storage the new id lives only for this start.
 */
export function getDeviceId(storage: () => Pick<PageStorage, 'getItem' | 'setItem'> | null, newId: () => string): string {
  const stored = readStored(storage, deviceIdKey);
  if (stored) return stored;
  const id = newId();
  // Kept for this start only when it cannot be stored.
  writeStored(storage, deviceIdKey, id);
  return id;
}
