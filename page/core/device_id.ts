// The id under which brix knows this computer.

export const deviceIdKey = 'brix_device_id';

export interface DeviceIdStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/**
 * The stored device id, or a new random one that is stored for next time.
 * Without usable storage the new id lives only for this start.
 */
export function getDeviceId(storage: () => DeviceIdStorage | null, newId: () => string): string {
  let store: DeviceIdStorage | null = null;
  try {
    store = storage();
    const stored = store?.getItem(deviceIdKey);
    if (stored) return stored;
  } catch {
    store = null;
  }
  const id = newId();
  try {
    store?.setItem(deviceIdKey, id);
  } catch {
    // Kept for this start only.
  }
  return id;
}
