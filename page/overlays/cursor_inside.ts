// Whether the mouse cursor lies inside the current window.
import { currentWindow, cursorPosition, insideFramework } from '../platform';

/** Inside the window's outer rectangle; true outside the program and when a read fails. */
export async function cursorInsideWindow(): Promise<boolean> {
  if (!insideFramework) return true;
  try {
    const win = currentWindow();
    const [cursor, position, size] = await Promise.all([cursorPosition(), win.outerPosition(), win.outerSize()]);
    return (
      cursor.x >= position.x &&
      cursor.x < position.x + size.width &&
      cursor.y >= position.y &&
      cursor.y < position.y + size.height
    );
  } catch {
    return true;
  }
}
