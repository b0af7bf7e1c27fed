// @vitest-environment jsdom
import { render } from 'preact';
import { useRef } from 'preact/hooks';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useSteppedPulse, type Pulse } from './stepped_pulse';

const pulse: Pulse = { cycleMs: 1_000, from: 1, to: 0, steps: 4 };
let hidden = false;

function Dot({ on }: { on: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  useSteppedPulse(ref, on, pulse);
  return <div id="dot" ref={ref} />;
}

const dot = () => document.getElementById('dot')!;
const setHidden = (value: boolean) => {
  hidden = value;
  document.dispatchEvent(new Event('visibilitychange'));
};

beforeEach(() => {
  vi.useFakeTimers();
  hidden = false;
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
  document.body.innerHTML = '<div id="root"></div>';
});

afterEach(() => {
  render(null, document.getElementById('root')!);
  vi.useRealTimers();
});

it('steps the opacity while shown, stops while the document is hidden and resumes when it is shown again', () => {
  act(() => render(<Dot on />, document.getElementById('root')!));
  expect(dot().style.opacity).toBe('1');
  act(() => void vi.advanceTimersByTime(500));
  expect(dot().style.opacity).toBe('0');

  act(() => setHidden(true));
  expect(vi.getTimerCount()).toBe(0);
  act(() => void vi.advanceTimersByTime(250));
  expect(dot().style.opacity).toBe('0');

  act(() => setHidden(false));
  expect(vi.getTimerCount()).toBe(1);
  act(() => void vi.advanceTimersByTime(250));
  expect(dot().style.opacity).not.toBe('0');
});

it('starts no timer in a hidden document, and gives the element its own opacity back when the pulse ends', () => {
  hidden = true;
  act(() => render(<Dot on />, document.getElementById('root')!));
  expect(vi.getTimerCount()).toBe(0);
  act(() => setHidden(false));
  act(() => void vi.advanceTimersByTime(250));
  expect(dot().style.opacity).not.toBe('');
  act(() => render(<Dot on={false} />, document.getElementById('root')!));
  expect(dot().style.opacity).toBe('');
  expect(vi.getTimerCount()).toBe(0);
});
