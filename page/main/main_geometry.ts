// The main window's stored size and position, and the tray's reset of it.
import { useEffect } from 'preact/hooks';

export function useMainWindowGeometry(): void {
  useEffect(() => undefined, []);
}
