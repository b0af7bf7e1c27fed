import { afterEach, describe, expect, it, vi } from 'vitest';
import { createShowReady, stepsLimitMs } from './show_ready';

function setup(refresh: () => Promise<void> = async () => undefined) {
  const order: string[] = [];
  const warn = vi.fn();
  const ready = createShowReady({
    refreshState: async () => {
      order.push('refresh');
      await refresh();
    },
    flushRenders: () => void order.push('flush'),
    warn,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  });
  return { ready, order, warn };
}

describe('before a window is shown', () => {
  it("brings the state up to date, renders it, runs the views' steps on that, then renders what they changed", async () => {
    const { ready, order } = setup();
    ready.add(async () => {
      await Promise.resolve();
      order.push('place');
    });
    ready.add(() => void order.push('centre'));
    await ready.run();
    expect(order).toEqual(['refresh', 'flush', 'centre', 'place', 'flush']);
  });

  it('still renders and runs every other step when the refresh or a step fails, and never rejects', async () => {
    const { ready, order, warn } = setup(async () => {
      throw new Error('owner gone');
    });
    ready.add(() => {
      throw new Error('no box');
    });
    ready.add(() => void order.push('centre'));
    await expect(ready.run()).resolves.toBeUndefined();
    expect(order).toEqual(['refresh', 'flush', 'centre', 'flush']);
    expect(warn).toHaveBeenCalledTimes(2);
  });

  it('renders a view left for the first show on the fresh state, and runs the steps it adds in that same show', async () => {
    const { ready, order } = setup();
    ready.mountAtShow(async () => {
      order.push('mount');
      ready.add(() => void order.push('place'));
    });
    await ready.run();
    await ready.run();
    expect(order).toEqual(['refresh', 'mount', 'flush', 'place', 'flush', 'refresh', 'flush', 'place', 'flush']);
  });

  it('tries a view that failed to render again at the next show, and still shows', async () => {
    const { ready, order, warn } = setup();
    let fails = true;
    ready.mountAtShow(async () => {
      order.push(fails ? 'mount failed' : 'mount');
      if (fails) throw new Error('chunk not loaded');
    });
    await expect(ready.run()).resolves.toBeUndefined();
    fails = false;
    await ready.run();
    await ready.run();
    expect(order).toEqual(['refresh', 'mount failed', 'flush', 'flush', 'refresh', 'mount', 'flush', 'flush', 'refresh', 'flush', 'flush']);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it('waits for a render still running from the page load, runs the steps it adds, and later shows wait no more', async () => {
    const { ready, order } = setup();
    let finish = (): void => undefined;
    ready.renderingNow(
      new Promise<void>((resolve) => {
        finish = () => {
          order.push('rendered');
          ready.add(() => void order.push('place'));
          resolve();
        };
      }),
    );
    const show = ready.run();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(order).toEqual(['refresh']);
    finish();
    await show;
    await ready.run();
    expect(order).toEqual(['refresh', 'rendered', 'flush', 'place', 'flush', 'refresh', 'flush', 'place', 'flush']);
  });

  it('shows even when the render from the page load failed', async () => {
    const { ready, order, warn } = setup();
    ready.renderingNow(Promise.reject(new Error('chunk not loaded')));
    await expect(ready.run()).resolves.toBeUndefined();
    expect(order).toEqual(['refresh', 'flush', 'flush']);
    expect(warn).not.toHaveBeenCalled();
  });

  it('runs no step of a view that has gone', async () => {
    const { ready, order } = setup();
    const remove = ready.add(() => void order.push('gone view'));
    remove();
    await ready.run();
    expect(order).toEqual(['refresh', 'flush', 'flush']);
  });
});

describe('the wait for the steps', () => {
  afterEach(() => void vi.useRealTimers());

  // The page's own start, slow on a busy web process: its view renders 700 ms after the call.
  const slowRender = 700;

  /** A show whose view renders late and whose one step answers `answersAfter` ms after it is asked. */
  async function slowStart(answersAfter: number) {
    vi.useFakeTimers();
    const { ready, order } = setup();
    ready.renderingNow(new Promise((resolve) => setTimeout(resolve, slowRender)));
    ready.add(async () => {
      order.push('asked');
      await new Promise((resolve) => setTimeout(resolve, answersAfter));
      order.push('answered');
    });
    const shown: { with: string[] | null } = { with: null };
    void ready.run().then(() => (shown.with = [...order]));
    await vi.advanceTimersByTimeAsync(slowRender);
    expect(order).toEqual(['refresh', 'flush', 'asked']);
    return shown;
  }

  it('awaits a step answering within the limit counted from when the view rendered, however late that was', async () => {
    const shown = await slowStart(stepsLimitMs - 1);
    await vi.advanceTimersByTimeAsync(stepsLimitMs - 1);
    expect(shown.with).toEqual(['refresh', 'flush', 'asked', 'answered', 'flush']);
  });

  it('shows without a step that outlasts the limit, which goes on', async () => {
    const shown = await slowStart(stepsLimitMs + 100);
    await vi.advanceTimersByTimeAsync(stepsLimitMs - 1);
    expect(shown.with).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(shown.with).toEqual(['refresh', 'flush', 'asked', 'flush']);
  });
});
