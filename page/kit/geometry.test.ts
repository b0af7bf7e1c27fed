import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Anchor } from '../core/settings_schema';
import type { Monitor } from '../platform/geometry';
import { createGeometry, type GeometryDeps, type GeometryWindow, mainStateKey } from './geometry';

// A recording fake of the window and display interface: every window operation
// lands in one ordered log as "label op args".
class FakeDesk {
  log: string[] = [];
  windows = new Map<string, FakeWindow>();
  displays: Monitor[] = [];
  primary: Monitor | null = null;
  current: Monitor | null = null;
  workArea: unknown = [0, 0, 0, 0];
  workAreaQueries: Array<[number, number]> = [];
  preferred: string | null = null;
  anchors: Record<string, Anchor> = {};
  fullWidth = false;
  inside = true;
  listingFails = false;
  stored = new Map<string, string>();

  constructor(labels: string[]) {
    for (const label of labels) this.windows.set(label, new FakeWindow(label, this.log));
  }

  win(label: string): FakeWindow {
    return this.windows.get(label)!;
  }

  deps(current = 'strip'): GeometryDeps {
    return {
      insideFramework: () => this.inside,
      currentWindow: () => this.win(current),
      findWindow: async (label) => this.windows.get(label) ?? null,
      currentMonitor: async () => this.current,
      primaryMonitor: async () => this.primary,
      availableMonitors: async () => {
        if (this.listingFails) throw 'cannot list';
        return this.displays;
      },
      workAreaAt: async (x, y) => {
        this.workAreaQueries.push([x, y]);
        if (this.workArea instanceof Error) throw this.workArea;
        return this.workArea;
      },
      preferredDisplay: () => this.preferred,
      hotspotFullWidth: () => this.fullWidth,
      displayAnchor: (name) => (name ? this.anchors[name] ?? 'top' : 'top'),
      storage: () => ({
        getItem: (k) => this.stored.get(k) ?? null,
        setItem: (k, v) => void this.stored.set(k, v),
        removeItem: (k) => void this.stored.delete(k),
      }),
    };
  }
}

class FakeWindow implements GeometryWindow {
  scale = 1;
  position = { x: 0, y: 0 };
  size = { width: 0, height: 0 };
  inner = { width: 0, height: 0 };
  failTopmost = false;
  moved: Array<() => void> = [];
  resized: Array<() => void> = [];
  constructor(
    readonly label: string,
    private readonly log: string[],
  ) {}
  private rec(text: string): Promise<void> {
    this.log.push(`${this.label} ${text}`);
    return Promise.resolve();
  }
  scaleFactor = async () => this.scale;
  outerPosition = async () => this.position;
  outerSize = async () => this.size;
  innerSize = async () => this.inner;
  setSize = (s: { type: string; width: number; height: number }) => this.rec(`size ${s.type} ${s.width}x${s.height}`);
  setPosition = (p: { type: string; x: number; y: number }) => this.rec(`position ${p.type} ${p.x},${p.y}`);
  setAlwaysOnTop = async (on: boolean) => {
    if (this.failTopmost) throw 'refused';
    await this.rec(`top ${on}`);
  };
  setIgnoreCursorEvents = (on: boolean) => this.rec(`click-through ${on}`);
  onMoved = async (h: () => void) => {
    this.moved.push(h);
    return () => void (this.moved = this.moved.filter((x) => x !== h));
  };
  onResized = async (h: () => void) => {
    this.resized.push(h);
    return () => void (this.resized = this.resized.filter((x) => x !== h));
  };
}

function display(name: string, x: number, y: number, width: number, height: number, scaleFactor = 1): Monitor {
  return { name, position: { x, y }, size: { width, height }, scaleFactor };
}

const box = (width: number, height: number, left = 0) => ({ getBoundingClientRect: () => ({ left, width, height }) });

let desk: FakeDesk;
beforeEach(() => {
  desk = new FakeDesk(['strip', 'hotspot', 'panel', 'alert', 'main', 'send']);
});
afterEach(() => vi.useRealTimers());

describe('preferredMonitor and workAreaOf', () => {
  const left = display('DP-1', 0, 0, 1920, 1080);
  const right = display('HDMI-1', 1920, 0, 2560, 1440, 2);

  it.each<[string, string | null, boolean, Monitor | null, string | null]>([
    ['the named display', 'HDMI-1', false, left, 'HDMI-1'],
    ['a named display that is gone: the primary', 'DP-9', false, left, 'DP-1'],
    ['no setting: the primary', null, false, right, 'HDMI-1'],
    ['a failing listing: the primary', 'HDMI-1', true, left, 'DP-1'],
    ['no display at all', null, false, null, null],
  ])('%s', async (_name, preferred, listingFails, primary, expected) => {
    Object.assign(desk, { displays: [left, right], preferred, listingFails, primary });
    expect((await createGeometry(desk.deps()).preferredMonitor())?.name ?? null).toBe(expected);
  });

  it.each<[string, unknown, { x: number; y: number; w: number; h: number }]>([
    ['the native work area', [1920, 40, 2560, 1400], { x: 1920, y: 40, w: 2560, h: 1400 }],
    ['zeros: the whole display', [0, 0, 0, 0], { x: 1920, y: 0, w: 2560, h: 1440 }],
    ['a zero height: the whole display', [1920, 0, 2560, 0], { x: 1920, y: 0, w: 2560, h: 1440 }],
    ['a failing command: the whole display', new Error('gone'), { x: 1920, y: 0, w: 2560, h: 1440 }],
    ['a malformed answer: the whole display', ['a', 0, 1, 1], { x: 1920, y: 0, w: 2560, h: 1440 }],
  ])('%s', async (_name, answer, expected) => {
    desk.workArea = answer;
    expect(await createGeometry(desk.deps()).workAreaOf(right)).toEqual(expected);
    expect(desk.workAreaQueries).toEqual([[3200, 720]]);
  });
});

describe('placeAtEdge and centerOnDisplay', () => {
  it.each<[string, Monitor | null, Anchor, [number, number], unknown, string[]]>([
    [
      'a 700.4 × 23.2 strip at scale 1.25, top',
      display('DP-1', 0, 0, 2400, 1350, 1.25), 'top', [700.4, 23.2], [0, 0, 2400, 1310],
      ['strip size physical 877x30', 'strip position physical 762,0'],
    ],
    [
      'a 700 × 300 panel at the bottom of {0, 0, 1920, 1040}',
      display('DP-1', 0, 0, 1920, 1080), 'bottom', [700, 300], [0, 0, 1920, 1040],
      ['strip size physical 700x300', 'strip position physical 610,740'],
    ],
    [
      'a second display with its work area offset',
      display('DP-2', 1920, 0, 1920, 1080), 'bottom', [560, 200], [1920, 32, 1920, 1048],
      ['strip size physical 560x200', 'strip position physical 2600,880'],
    ],
    ['no display: logical size only', null, 'top', [700.2, 23], [0, 0, 0, 0], ['strip size logical 701x23']],
  ])('%s', async (_name, d, anchor, [w, h], workArea, expected) => {
    Object.assign(desk, { primary: d, workArea, anchors: d?.name ? { [d.name]: anchor } : {} });
    await createGeometry(desk.deps()).placeAtEdge(box(w, h));
    expect(desk.log).toEqual(expected);
  });

  it('centres a dialog on the whole display, not its work area', async () => {
    desk.primary = display('DP-2', 1920, 0, 1920, 1080);
    desk.workArea = [1920, 0, 1920, 1000];
    await createGeometry(desk.deps('send')).centerOnDisplay(box(480, 420));
    expect(desk.log).toEqual(['send size physical 480x420', 'send position physical 2640,330']);
  });

  it('does nothing outside the program', async () => {
    desk.inside = false;
    desk.primary = display('DP-1', 0, 0, 1920, 1080);
    const g = createGeometry(desk.deps());
    await g.placeAtEdge(box(10, 10));
    await g.centerOnDisplay(box(10, 10));
    await g.placeHotspot(box(10, 10));
    await g.coverWorkArea();
    await g.restoreMainWindowState();
    await g.resetMainWindowState();
    g.startTopmostReassert()();
    g.trackMainWindowState()();
    expect(desk.log).toEqual([]);
  });
});

describe('placeHotspot', () => {
  it.each<[string, number, boolean, Anchor, { width: number; left: number }, string[]]>([
    ['a 60 px label at scale 2', 2, false, 'top', { width: 60, left: 12 }, ['hotspot size physical 136x6', 'hotspot position physical 516,100']],
    ['full width at scale 2', 2, true, 'top', { width: 60, left: 12 }, ['hotspot size physical 1400x6', 'hotspot position physical 500,100']],
    ['a 20 px label at scale 1 gets the 40 px minimum', 1, false, 'top', { width: 20, left: 30 }, ['hotspot size physical 40x3', 'hotspot position physical 526,100']],
    ['scale 1.25: 4 px high', 1.25, false, 'top', { width: 60, left: 12 }, ['hotspot size physical 85x4', 'hotspot position physical 510,100']],
    ['bottom anchor: along the strip\'s lower edge', 2, false, 'bottom', { width: 60, left: 12 }, ['hotspot size physical 136x6', 'hotspot position physical 516,142']],
  ])('%s', async (_name, scale, fullWidth, anchor, label, expected) => {
    const strip = desk.win('strip');
    Object.assign(strip, { scale, position: { x: 500, y: 100 }, size: { width: 1400, height: 48 } });
    Object.assign(desk, { fullWidth, primary: display('DP-1', 0, 0, 3840, 2160, scale), anchors: { 'DP-1': anchor } });
    await createGeometry(desk.deps()).placeHotspot(box(label.width, 20, label.left));
    expect(desk.log).toEqual(expected);
  });

  it('follows where the strip was just placed, not the old place the window system still reports', async () => {
    // The fake strip keeps reporting its start-up place, as a window does until the window manager has moved it.
    Object.assign(desk.win('strip'), { position: { x: 580, y: 0 }, size: { width: 760, height: 24 } });
    Object.assign(desk, { primary: display('DP-1', 0, 0, 1920, 1080), workArea: [0, 0, 1920, 1080], anchors: { 'DP-1': 'top' } });
    const g = createGeometry(desk.deps());
    await g.placeAtEdge(box(199, 16));
    await g.placeHotspot(box(30, 16, 12));
    expect(desk.log).toEqual([
      'strip size physical 199x16', 'strip position physical 861,0',
      'hotspot size physical 40x3', 'hotspot position physical 869,0',
    ]);
  });

  it('places nothing without a hotspot window, and uses the top edge without a display', async () => {
    desk.windows.delete('hotspot');
    await createGeometry(desk.deps()).placeHotspot(box(60, 20, 12));
    expect(desk.log).toEqual([]);
    desk = new FakeDesk(['strip', 'hotspot']);
    Object.assign(desk.win('strip'), { position: { x: 10, y: 1000 }, size: { width: 700, height: 24 } });
    await createGeometry(desk.deps()).placeHotspot(box(60, 20, 12));
    expect(desk.log).toEqual(['hotspot size physical 68x3', 'hotspot position physical 18,1000']);
  });
});

describe('coverWorkArea', () => {
  it('makes the window click-through first, then covers the work area', async () => {
    Object.assign(desk, { primary: display('DP-1', 0, 0, 1920, 1080), workArea: [0, 30, 1920, 1050] });
    await createGeometry(desk.deps('alert')).coverWorkArea();
    expect(desk.log).toEqual(['alert click-through true', 'alert position physical 0,30', 'alert size physical 1920x1050']);
  });

  it('only makes the window click-through when there is no display', async () => {
    await createGeometry(desk.deps('alert')).coverWorkArea();
    expect(desk.log).toEqual(['alert click-through true']);
  });
});

describe('startTopmostReassert', () => {
  const offOn = (label: string) => [`${label} top false`, `${label} top true`];
  it.each<[string, (d: FakeDesk) => void, string[]]>([
    ['all four', () => undefined, ['strip', 'hotspot', 'panel', 'alert'].flatMap(offOn)],
    [
      'skipping a missing window and a failing one',
      (d) => {
        d.windows.delete('panel');
        d.win('hotspot').failTopmost = true;
      },
      ['strip', 'alert'].flatMap(offOn),
    ],
  ])('re-asserts every ten seconds, strip, hotspot, panel, alert one after another: %s', async (_name, arrange, pass) => {
    vi.useFakeTimers();
    // Created in another order than they are re-asserted.
    desk = new FakeDesk(['alert', 'main', 'panel', 'hotspot', 'strip']);
    arrange(desk);
    const stop = createGeometry(desk.deps()).startTopmostReassert();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(desk.log).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(desk.log).toEqual(pass);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(desk.log).toEqual([...pass, ...pass]);
    stop();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(desk.log).toHaveLength(pass.length * 2);
  });
});

describe('main window geometry', () => {
  const screen = display('DP-1', 0, 0, 1920, 1080);

  it.each<[string, string | null, string[]]>([
    ['a zero height takes the default, a small width the minimum', '{"x":100,"y":50,"w":400,"h":0}', ['main size logical 560x640', 'main position logical 100,50']],
    ['a missing size takes the default', '{"x":-20,"y":10}', ['main size logical 900x640', 'main position logical -20,10']],
    ['nothing stored', null, []],
    ['not JSON', '{x:1', []],
    ['no numeric x', '{"x":"1","y":2,"w":900,"h":640}', []],
    ['a display that is gone: left where it was created', '{"x":2500,"y":100,"w":900,"h":640}', []],
    ['barely on screen: left where it was created', '{"x":1900,"y":100,"w":900,"h":640}', []],
  ])('restore: %s', async (_name, stored, expected) => {
    desk.displays = [screen];
    if (stored !== null) desk.stored.set(mainStateKey, stored);
    await createGeometry(desk.deps('main')).restoreMainWindowState();
    expect(desk.log).toEqual(expected);
  });

  it('restores on a second display at its own scale, and when the displays cannot be listed', async () => {
    desk.displays = [screen, display('DP-2', 1920, 0, 3840, 2160, 2)];
    desk.stored.set(mainStateKey, '{"x":1100,"y":300,"w":900,"h":640}');
    await createGeometry(desk.deps('main')).restoreMainWindowState();
    desk.displays = [];
    desk.listingFails = true;
    desk.stored.set(mainStateKey, '{"x":5000,"y":5000,"w":900,"h":640}');
    await createGeometry(desk.deps('main')).restoreMainWindowState();
    expect(desk.log).toEqual([
      'main size logical 900x640', 'main position logical 1100,300',
      'main size logical 900x640', 'main position logical 5000,5000',
    ]);
  });

  it('stores the geometry 300 ms after the last move or resize, until unsubscribed', async () => {
    vi.useFakeTimers();
    const main = desk.win('main');
    Object.assign(main, { scale: 2, position: { x: 201, y: 99 }, inner: { width: 1800, height: 1281 } });
    const stop = createGeometry(desk.deps('main')).trackMainWindowState();
    await vi.advanceTimersByTimeAsync(0);
    main.moved[0]();
    await vi.advanceTimersByTimeAsync(200);
    main.resized[0]();
    await vi.advanceTimersByTimeAsync(299);
    expect(desk.stored.has(mainStateKey)).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(JSON.parse(desk.stored.get(mainStateKey)!)).toEqual({ x: 101, y: 50, w: 900, h: 641 });
    stop();
    expect([main.moved.length, main.resized.length]).toEqual([0, 0]);
  });

  it('reset forgets the stored geometry and centres 900 × 640 on a 2560 × 1440 display at scale 2', async () => {
    desk.stored.set(mainStateKey, '{"x":1,"y":2}');
    desk.current = display('DP-3', 1920, 0, 2560, 1440, 2);
    await createGeometry(desk.deps('main')).resetMainWindowState();
    expect(desk.stored.has(mainStateKey)).toBe(false);
    expect(desk.log).toEqual(['main size logical 900x640', 'main position logical 190,40']);
  });

  it('reset falls back to the primary display, and only resizes without one', async () => {
    desk.primary = screen;
    await createGeometry(desk.deps('main')).resetMainWindowState();
    desk.primary = null;
    await createGeometry(desk.deps('main')).resetMainWindowState();
    expect(desk.log).toEqual(['main size logical 900x640', 'main position logical 510,220', 'main size logical 900x640']);
  });
});
