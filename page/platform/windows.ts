// The window interface: every window of the program by its label.
import { invoke, insideFramework, listen } from './ipc';
import type { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize } from './geometry';

export interface CloseRequest {
  /** Keeps the window as it is; without it the host hides the window. */
  preventDefault(): void;
}

function currentLabel(): string | null {
  if (typeof location === 'undefined') return null;
  return new URLSearchParams(location.search).get('win');
}

/** One application window. Outside the program every operation does nothing. */
export class AppWindow {
  constructor(readonly label: string) {}

  private call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
    return invoke<T>(`plugin:window|${command}`, { label: this.label, ...args });
  }

  show(): Promise<void> { return this.call('show'); }
  hide(): Promise<void> { return this.call('hide'); }
  close(): Promise<void> { return this.call('close'); }
  setFocus(): Promise<void> { return this.call('set_focus'); }
  setAlwaysOnTop(on: boolean): Promise<void> { return this.call('set_always_on_top', { value: on }); }
  setIgnoreCursorEvents(ignore: boolean): Promise<void> { return this.call('set_ignore_cursor_events', { value: ignore }); }
  setTitle(title: string): Promise<void> { return this.call('set_title', { value: title }); }
  setPosition(position: PhysicalPosition | LogicalPosition): Promise<void> { return this.call('set_position', { value: position }); }
  setSize(size: PhysicalSize | LogicalSize): Promise<void> { return this.call('set_size', { value: size }); }
  startDragging(): Promise<void> { return this.call('start_dragging'); }
  title(): Promise<string> { return this.call('title'); }
  isVisible(): Promise<boolean> { return this.call('is_visible'); }
  isFocused(): Promise<boolean> { return this.call('is_focused'); }
  isMinimized(): Promise<boolean> { return this.call('is_minimized'); }
  isMaximized(): Promise<boolean> { return this.call('is_maximized'); }
  isAlwaysOnTop(): Promise<boolean> { return this.call('is_always_on_top'); }
  scaleFactor(): Promise<number> { return this.call('scale_factor'); }
  outerPosition(): Promise<PhysicalPosition> { return this.call('outer_position'); }
  innerPosition(): Promise<PhysicalPosition> { return this.call('inner_position'); }
  outerSize(): Promise<PhysicalSize> { return this.call('outer_size'); }
  innerSize(): Promise<PhysicalSize> { return this.call('inner_size'); }

  /** Window moved by the user or the program (physical position). Only for the current window. */
  onMoved(handler: (position: PhysicalPosition) => void): Promise<() => void> {
    return listen<PhysicalPosition>('window:moved', handler);
  }
  /** Window resized (physical inner size). Only for the current window. */
  onResized(handler: (size: PhysicalSize) => void): Promise<() => void> {
    return listen<PhysicalSize>('window:resized', handler);
  }
  /**
   * The window manager asked to close the window (Alt+F4). Windows are never destroyed:
   * unless a handler prevents it, the window is hidden.
   */
  onCloseRequested(handler: (request: CloseRequest) => void | Promise<void>): Promise<() => void> {
    return listen('window:close-requested', async () => {
      let prevented = false;
      await handler({ preventDefault: () => { prevented = true; } });
      if (!prevented) await this.hide().catch(() => undefined);
    });
  }
}

/** The window this page runs in. */
export function currentWindow(): AppWindow {
  return new AppWindow(currentLabel() ?? 'strip');
}

/**
 * The drag-region marker of a frameless window: a mouse-down handler that
 * moves the current window when the primary button presses on a passive part
 * of the region (its texts and gaps), never on a control inside it.
 */
export function dragRegionMouseDown(event: MouseEvent): void {
  if (event.button !== 0 || !insideFramework) return;
  const target = event.target as Element | null;
  if (target?.closest?.('button, input, textarea, select, a, [data-no-drag]')) return;
  event.preventDefault();
  void currentWindow().startDragging().catch(() => undefined);
}

// The program's windows never change after start, so their labels are asked once.
let windowLabels: Promise<string[]> | null = null;

/** A window by its label, or null when the program has no window of that label (or runs outside the program). */
export async function findWindow(label: string): Promise<AppWindow | null> {
  if (!insideFramework) return null;
  if (!windowLabels) {
    windowLabels = invoke<string[]>('plugin:window|get_all_windows');
    windowLabels.catch(() => {
      windowLabels = null;
    });
  }
  const labels = await windowLabels;
  return labels.includes(label) ? new AppWindow(label) : null;
}
