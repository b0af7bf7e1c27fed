// Displays as the host reports them, in physical pixels.
import { invoke } from './ipc';
import type { Monitor, PhysicalPosition } from './geometry';

/** Sent by the native side when a display is added, removed or changes its geometry. */
export const displaysChangedEvent = 'vx:displays-changed';

/** The display the current window is on, or null. */
export function currentMonitor(): Promise<Monitor | null> {
  const label = new URLSearchParams(location.search).get('win') ?? 'strip';
  return invoke<Monitor | null>('plugin:window|current_monitor', { label });
}

export function primaryMonitor(): Promise<Monitor | null> {
  return invoke<Monitor | null>('plugin:window|primary_monitor');
}

export function availableMonitors(): Promise<Monitor[]> {
  return invoke<Monitor[]>('plugin:window|available_monitors');
}

export function cursorPosition(): Promise<PhysicalPosition> {
  return invoke<PhysicalPosition>('plugin:window|cursor_position');
}

export * from './geometry';
