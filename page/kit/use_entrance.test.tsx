// @vitest-environment jsdom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { beforeEach, expect, it } from 'vitest';

// The host's bridge, as the native side injects it before the page's scripts run.
const ipc: { invoke: () => Promise<null>; beforeShow?: () => Promise<void> } = { invoke: async () => null };
window.__CHRONODECK_IPC__ = ipc;
// Elements have an onanimationend property in WebKit, not in jsdom; Preact picks the event's name from it.
Object.defineProperty(HTMLElement.prototype, 'onanimationend', { value: null, writable: true, configurable: true });

const { startBeforeShow } = await import('./before_show');
const { useEntrance } = await import('./use_entrance');

let hidden = true;
function Card() {
  const entrance = useEntrance('slidedown .14s ease-out');
  return (
    <div id="card" style={{ animation: entrance.animation }} onAnimationEnd={entrance.onAnimationEnd}>
      <span id="dot" />
    </div>
  );
}
const animation = () => document.getElementById('card')!.style.animation;
const setHidden = (value: boolean) => {
  hidden = value;
  document.dispatchEvent(new Event('visibilitychange'));
};
const animationEnd = (id: string) =>
  act(() => void document.getElementById(id)!.dispatchEvent(new Event('animationend', { bubbles: true })));

beforeEach(() => {
  hidden = true;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  document.body.innerHTML = '<div id="root"></div>';
  startBeforeShow(async () => undefined);
});

it('plays at each opening and is gone once the element itself has played it', async () => {
  act(() => render(<Card />, document.getElementById('root')!));
  expect(animation()).toBe('');
  await act(async () => {
    await ipc.beforeShow!();
  });
  act(() => setHidden(false));
  expect(animation()).toContain('slidedown');
  animationEnd('dot'); // a child's animation does not end the entrance
  expect(animation()).toContain('slidedown');
  animationEnd('card');
  expect(animation()).toBe('');
  act(() => setHidden(true));
  act(() => setHidden(false));
  expect(animation()).toContain('slidedown');
  act(() => render(null, document.getElementById('root')!));
});
