// This window's view state, bound to the page's event bus and document.
// Views read it through `useViewState` and the selectors below.

import { useEffect, useState } from 'preact/hooks';
import { emit, emitJson, insideFramework } from '../platform';
import * as pure from './selectors';
import { createViewStore } from './view_store';
import { requestEvent, type ViewState } from './view_state';

export type { ConnectionState, ViewState } from './view_state';

export const viewStore = createViewStore({
  insideFramework,
  emit: (event, payload) => emit(event, payload),
  emitJson: (event, payloadJson) => emitJson(event, payloadJson),
  hidden: () => typeof document !== 'undefined' && document.hidden,
  requestWhole: () => askOwnerForState(),
});

export const getViewState = (): ViewState => viewStore.get();
/** Calls back after every change; returns the function that removes the callback. */
export const subscribeViewState = (callback: () => void): (() => void) => viewStore.subscribe(callback);

/** Emits a page event to every window; does nothing outside the desktop program. */
export async function emitEvent(name: string, payload: unknown): Promise<void> {
  if (!insideFramework) return;
  await emit(name, payload);
}

/** Mirror: asks the owner for its whole state now (it answers with a broadcast); a failure is ignored. */
export function askOwnerForState(): void {
  void emitEvent(requestEvent, {}).catch(() => undefined);
}

/** The current view state; the calling view re-renders whenever it changes. */
export function useViewState(): ViewState {
  const [state, setState] = useState(viewStore.get);
  useEffect(() => {
    // A change between render and subscription would otherwise be missed.
    setState(viewStore.get());
    return viewStore.subscribe(() => setState(viewStore.get()));
  }, []);
  return state;
}

export const totalUnlogged = (s: ViewState = getViewState()) => pure.totalUnlogged(s);
export const activeUnlogged = (s: ViewState = getViewState()) => pure.activeUnlogged(s);
export const isStopped = (s: ViewState = getViewState()) => pure.isStopped(s);
export const idleTotal = (s: ViewState = getViewState()) => pure.idleTotal(s);
export const awayTotal = (s: ViewState = getViewState()) => pure.awayTotal(s);
export const pauseTotal = (s: ViewState = getViewState()) => pure.pauseTotal(s);
