// What the three dialog windows share: they open on another window's event,
// close on Escape and on the window manager's close (hidden, never destroyed),
// and a window that sizes itself to its dialog is centred on the display
// before it is shown and whenever the dialog resizes. Like every window, a
// dialog window brings its view state up to date before it is shown
// (kit/before_show.ts) and is centred once more then; a dialog also takes
// values from the state when it mounts, so it is brought up to date first.
import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { bringViewStateCurrent } from '../core/session';
import { useBeforeShow } from '../kit/before_show';
import { centerOnDisplay } from '../kit/window_geometry';
import { currentWindow, invoke, listen } from '../platform';

/** Runs `close` on Escape anywhere in the page and on the window manager's close request. */
export function useWindowClose(close: () => void): void {
  const latest = useRef(close);
  latest.current = close;
  useEffect(() => {
    const onKey = (event: KeyboardEvent): void => {
      if (event.key === 'Escape') latest.current();
    };
    document.addEventListener('keydown', onKey);
    let stop: (() => void) | null = null;
    let gone = false;
    void currentWindow()
      .onCloseRequested((request) => {
        request.preventDefault();
        latest.current();
      })
      .then((unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      })
      .catch(() => undefined);
    return () => {
      gone = true;
      document.removeEventListener('keydown', onKey);
      stop?.();
    };
  }, []);
}

/**
 * Listens to an opening event for the life of the view. The dialog mounts
 * with the view state as of now: a hidden window does not follow it.
 */
export function useOpeningEvent<T>(event: string, open: (payload: T) => void): void {
  const latest = useRef(open);
  latest.current = open;
  useEffect(() => {
    let stop: (() => void) | null = null;
    let gone = false;
    void listen<T>(event, (payload) => {
      void bringViewStateCurrent().then(() => {
        if (!gone) latest.current(payload);
      });
    }).then((unlisten) => {
      if (gone) unlisten();
      else stop = unlisten;
    });
    return () => {
      gone = true;
      stop?.();
    };
  }, [event]);
}

/** Fires a native command without waiting for or checking its answer. */
export function fire(command: string): void {
  void invoke(command).catch(() => undefined);
}

/**
 * Centres the window on its dialog and then shows it, after every render in
 * which `showKey` changed while `open`; re-centres whenever the dialog
 * changes size. A show still waiting for its centring is dropped when the
 * window closes or opens again meanwhile.
 */
export function useCenteredShow(container: RefObject<HTMLElement>, open: boolean, showKey: unknown, showCommand: string): void {
  const generation = useRef(0);
  const isOpen = useRef(open);
  isOpen.current = open;
  useEffect(() => {
    const mine = ++generation.current;
    const element = container.current;
    if (!open || !element) return;
    void centerOnDisplay(element)
      .catch(() => undefined)
      .then(() => {
        if (generation.current === mine) fire(showCommand);
      });
  }, [open, showKey]);
  // The state brought up to date before the show may have changed the dialog's size.
  useBeforeShow(async () => {
    const element = container.current;
    if (isOpen.current && element) await centerOnDisplay(element);
  });
  useEffect(() => {
    const element = container.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (isOpen.current) void centerOnDisplay(element).catch(() => undefined);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
}
