// @vitest-environment jsdom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { beforeEach, expect, it } from 'vitest';

// The host's bridge, as the native side injects it before the page's scripts run.
const ipc: { invoke: () => Promise<null>; beforeShow?: () => Promise<void> } = { invoke: async () => null };
window.__CHRONODECK_IPC__ = ipc;

const { startBeforeShow } = await import('./before_show');
const { useShown } = await import('./use_shown');

let hidden = true;
function Card() {
  return <div id="card" data-shown={String(useShown())} />;
}
const shown = () => document.getElementById('card')!.dataset.shown;
const setHidden = (value: boolean) => {
  hidden = value;
  document.dispatchEvent(new Event('visibilitychange'));
};

beforeEach(() => {
  hidden = true;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  document.body.innerHTML = '<div id="root"></div>';
  startBeforeShow(async () => undefined);
});

it('is false in a hidden window, true from the step before the window is mapped, false once hidden again', async () => {
  act(() => render(<Card />, document.getElementById('root')!));
  expect(shown()).toBe('false');
  await act(async () => {
    await ipc.beforeShow!();
  });
  // The view renders the animation before the window is mapped.
  expect(shown()).toBe('true');
  act(() => setHidden(false));
  expect(shown()).toBe('true');
  act(() => setHidden(true));
  expect(shown()).toBe('false');
  act(() => setHidden(false));
  expect(shown()).toBe('true');
  act(() => render(null, document.getElementById('root')!));
});
