// Window geometry of the page: the overlays' display, a display's work area,
// and sizing and placing a window from its rendered content. Everything is in
// physical pixels: a CSS box rounded up, times the display's scale factor.
//
// The operations take the window and display interface as a parameter so they
// can be tested with a recording fake; `window_geometry.ts` binds them to the
// program. Each swallows its own failures: a failing step ends the operation
// quietly, leaving the steps already done in place.

import { roundHalfUp } from '../core/duration';
import { readStoredJson, removeStored, writeStored, type PageStorage } from '../core/page_storage';
import { isObject } from '../core/values';
import type { Anchor } from '../core/settings_schema';
import type { LogicalPosition, LogicalSize, Monitor, PhysicalPosition, PhysicalSize } from '../platform/geometry';

export interface GeometryWindow {
  scaleFactor(): Promise<number>;
  outerPosition(): Promise<{ x: number; y: number }>;
  outerSize(): Promise<{ width: number; height: number }>;
  innerSize(): Promise<{ width: number; height: number }>;
  setSize(size: PhysicalSize | LogicalSize): Promise<void>;
  setPosition(position: PhysicalPosition | LogicalPosition): Promise<void>;
  setAlwaysOnTop(on: boolean): Promise<void>;
  setIgnoreCursorEvents(ignore: boolean): Promise<void>;
  onMoved(handler: () => void): Promise<() => void>;
  onResized(handler: () => void): Promise<() => void>;
}

export interface GeometryDeps {
  insideFramework: () => boolean;
  currentWindow: () => GeometryWindow;
  /** A window by label, null when the program has no such window. */
  findWindow: (label: string) => Promise<GeometryWindow | null>;
  currentMonitor: () => Promise<Monitor | null>;
  primaryMonitor: () => Promise<Monitor | null>;
  availableMonitors: () => Promise<Monitor[]>;
  /** The native `monitor_work_area` answer for a point. */
  workAreaAt: (x: number, y: number) => Promise<unknown>;
  preferredDisplay: () => string | null;
  hotspotFullWidth: () => boolean;
  displayAnchor: (name: string | null | undefined) => Anchor;
  storage: () => PageStorage | null;
}

export interface WorkAreaRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Something with a bounding box in CSS pixels (an element). */
export interface Boxed {
  getBoundingClientRect(): { left: number; width: number; height: number };
}

export const mainStateKey = 'vx:winstate:main';
export const mainDefaultSize = { width: 900, height: 640 } as const;
export const mainMinSize = { width: 560, height: 420 } as const;
export const topmostReassertMs = 10_000;
export const mainStateSaveDelayMs = 300;
/** The overlay windows whose always-on-top flag is re-asserted, in this order. */
export const overlayLabels = ['strip', 'hotspot', 'panel', 'alert'] as const;
/** A stored main window must keep this much of itself (logical px, each way) on a display. */
const mainMinVisible = 40;

const physicalSize = (width: number, height: number): PhysicalSize => ({ type: 'physical', width, height });
const physicalPosition = (x: number, y: number): PhysicalPosition => ({ type: 'physical', x, y });
const logicalSize = (width: number, height: number): LogicalSize => ({ type: 'logical', width, height });
const logicalPosition = (x: number, y: number): LogicalPosition => ({ type: 'logical', x, y });

const isNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** Runs an operation, dropping its failure: window operations never report. */
async function quietly(op: () => Promise<void>): Promise<void> {
  try {
    await op();
  } catch {
    // the steps done so far stay in place
  }
}

export interface Geometry {
  currentOrPrimaryMonitor(): Promise<Monitor | null>;
  preferredMonitor(): Promise<Monitor | null>;
  workAreaOf(d: Monitor): Promise<WorkAreaRect>;
  placeAtEdge(el: Boxed): Promise<void>;
  placeHotspot(label: Boxed): Promise<void>;
  centerOnDisplay(el: Boxed): Promise<void>;
  coverWorkArea(): Promise<void>;
  startTopmostReassert(): () => void;
  restoreMainWindowState(): Promise<void>;
  trackMainWindowState(): () => void;
  resetMainWindowState(): Promise<void>;
}

export function createGeometry(deps: GeometryDeps): Geometry {
  async function currentOrPrimaryMonitor(): Promise<Monitor | null> {
    try {
      const current = await deps.currentMonitor();
      if (current) return current;
    } catch {
      // falls back to the primary display
    }
    try {
      return (await deps.primaryMonitor()) ?? null;
    } catch {
      return null;
    }
  }

  async function preferredMonitor(): Promise<Monitor | null> {
    const wanted = deps.preferredDisplay();
    if (wanted) {
      try {
        const found = (await deps.availableMonitors()).find((d) => d.name === wanted);
        if (found) return found;
      } catch {
        // a display that cannot be listed counts as gone
      }
    }
    try {
      return (await deps.primaryMonitor()) ?? null;
    } catch {
      return null;
    }
  }

  async function workAreaOf(d: Monitor): Promise<WorkAreaRect> {
    const fallback = { x: d.position.x, y: d.position.y, w: d.size.width, h: d.size.height };
    const cx = d.position.x + Math.floor(d.size.width / 2);
    const cy = d.position.y + Math.floor(d.size.height / 2);
    try {
      const answer = await deps.workAreaAt(cx, cy);
      if (Array.isArray(answer) && answer.length === 4 && answer.every(isNumber)) {
        const [x, y, w, h] = answer as number[];
        if (w > 0 && h > 0) return { x, y, w, h };
      }
    } catch {
      // the display's whole rectangle serves
    }
    return fallback;
  }

  /** Sizes the current window from an element's box; the display to place on, or null. */
  async function sizeFromBox(el: Boxed): Promise<{ d: Monitor; pw: number; ph: number } | null> {
    const box = el.getBoundingClientRect();
    const w = Math.ceil(box.width);
    const h = Math.ceil(box.height);
    const win = deps.currentWindow();
    const d = await preferredMonitor();
    if (!d) {
      await win.setSize(logicalSize(w, h));
      return null;
    }
    const pw = Math.ceil(w * d.scaleFactor);
    const ph = Math.ceil(h * d.scaleFactor);
    await win.setSize(physicalSize(pw, ph));
    return { d, pw, ph };
  }

  // Where this window was last placed at the edge. The window system applies a
  // move a moment later (the window manager answers it), and the position read
  // back until then is the old one: what follows the strip uses this instead.
  let placedAtEdge: { x: number; y: number; width: number; height: number } | null = null;

  async function placeAtEdge(el: Boxed): Promise<void> {
    if (!deps.insideFramework()) return;
    await quietly(async () => {
      const sized = await sizeFromBox(el);
      if (!sized) return;
      const { d, pw, ph } = sized;
      const a = await workAreaOf(d);
      const x = roundHalfUp(a.x + (a.w - pw) / 2);
      const y = roundHalfUp(deps.displayAnchor(d.name) === 'top' ? a.y : a.y + a.h - ph);
      await deps.currentWindow().setPosition(physicalPosition(x, y));
      placedAtEdge = { x, y, width: pw, height: ph };
    });
  }

  async function centerOnDisplay(el: Boxed): Promise<void> {
    if (!deps.insideFramework()) return;
    await quietly(async () => {
      const sized = await sizeFromBox(el);
      if (!sized) return;
      const { d, pw, ph } = sized;
      const x = roundHalfUp(d.position.x + (d.size.width - pw) / 2);
      const y = roundHalfUp(d.position.y + (d.size.height - ph) / 2);
      await deps.currentWindow().setPosition(physicalPosition(x, y));
    });
  }

  async function placeHotspot(label: Boxed): Promise<void> {
    if (!deps.insideFramework()) return;
    await quietly(async () => {
      const strip = deps.currentWindow();
      const [s, shownAt, shownSize] = await Promise.all([strip.scaleFactor(), strip.outerPosition(), strip.outerSize()]);
      const p = placedAtEdge ?? shownAt;
      const z = placedAtEdge ?? shownSize;
      const r = label.getBoundingClientRect();
      const hotspot = await deps.findWindow('hotspot');
      if (!hotspot) return;
      const height = Math.max(3, roundHalfUp(3 * s));
      let width: number;
      let x: number;
      if (deps.hotspotFullWidth()) {
        width = z.width;
        x = p.x;
      } else {
        width = Math.max(roundHalfUp(40 * s), Math.ceil((r.width + 8) * s));
        x = roundHalfUp(p.x + (r.left - 4) * s);
      }
      const d = await preferredMonitor();
      const y = deps.displayAnchor(d?.name) === 'top' ? p.y : p.y + z.height - height;
      await hotspot.setSize(physicalSize(width, height));
      await hotspot.setPosition(physicalPosition(x, roundHalfUp(y)));
    });
  }

  async function coverWorkArea(): Promise<void> {
    if (!deps.insideFramework()) return;
    await quietly(async () => {
      const win = deps.currentWindow();
      await win.setIgnoreCursorEvents(true);
      const d = await preferredMonitor();
      if (!d) return;
      const a = await workAreaOf(d);
      await win.setPosition(physicalPosition(a.x, a.y));
      await win.setSize(physicalSize(a.w, a.h));
    });
  }

  async function reassertOnce(): Promise<void> {
    for (const label of overlayLabels) {
      await quietly(async () => {
        const win = await deps.findWindow(label);
        if (!win) return;
        await win.setAlwaysOnTop(false);
        await win.setAlwaysOnTop(true);
      });
    }
  }

  function startTopmostReassert(): () => void {
    if (!deps.insideFramework()) return () => undefined;
    const timer = setInterval(() => void reassertOnce(), topmostReassertMs);
    return () => clearInterval(timer);
  }

  /** Whether a stored logical rectangle keeps enough of itself on one of the displays. */
  function meetsADisplay(r: { x: number; y: number; w: number; h: number }, displays: Monitor[]): boolean {
    return displays.some((d) => {
      const s = d.scaleFactor > 0 ? d.scaleFactor : 1;
      const left = d.position.x / s;
      const top = d.position.y / s;
      const overlapW = Math.min(r.x + r.w, left + d.size.width / s) - Math.max(r.x, left);
      const overlapH = Math.min(r.y + r.h, top + d.size.height / s) - Math.max(r.y, top);
      return overlapW >= Math.min(mainMinVisible, r.w) && overlapH >= Math.min(mainMinVisible, r.h);
    });
  }

  async function restoreMainWindowState(): Promise<void> {
    if (!deps.insideFramework()) return;
    await quietly(async () => {
      const stored = readStoredJson(deps.storage, mainStateKey);
      if (!isObject(stored)) return;
      const { x, y, w, h } = stored;
      if (!isNumber(x) || !isNumber(y)) return;
      const width = Math.max(mainMinSize.width, isNumber(w) && w !== 0 ? w : mainDefaultSize.width);
      const height = Math.max(mainMinSize.height, isNumber(h) && h !== 0 ? h : mainDefaultSize.height);
      // A display that is gone would leave the window off-screen: it then stays
      // where it was created, centred, as on first start.
      let displays: Monitor[] = [];
      try {
        displays = await deps.availableMonitors();
      } catch {
        displays = [];
      }
      if (displays.length > 0 && !meetsADisplay({ x, y, w: width, h: height }, displays)) return;
      const win = deps.currentWindow();
      await win.setSize(logicalSize(width, height));
      await win.setPosition(logicalPosition(x, y));
    });
  }

  function trackMainWindowState(): () => void {
    if (!deps.insideFramework()) return () => undefined;
    const win = deps.currentWindow();
    let timer: ReturnType<typeof setTimeout> | null = null;
    const save = async () => {
      timer = null;
      await quietly(async () => {
        const [s, position, size] = await Promise.all([win.scaleFactor(), win.outerPosition(), win.innerSize()]);
        const record = {
          x: roundHalfUp(position.x / s),
          y: roundHalfUp(position.y / s),
          w: roundHalfUp(size.width / s),
          h: roundHalfUp(size.height / s),
        };
        writeStored(deps.storage, mainStateKey, JSON.stringify(record));
      });
    };
    const changed = () => {
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(() => void save(), mainStateSaveDelayMs);
    };
    let stopped = false;
    const offs: Array<() => void> = [];
    const keep = (off: () => void) => (stopped ? off() : offs.push(off));
    win.onMoved(changed).then(keep, () => undefined);
    win.onResized(changed).then(keep, () => undefined);
    return () => {
      stopped = true;
      for (const off of offs.splice(0)) off();
    };
  }

  async function resetMainWindowState(): Promise<void> {
    if (!deps.insideFramework()) return;
    await quietly(async () => {
      removeStored(deps.storage, mainStateKey);
      const win = deps.currentWindow();
      await win.setSize(logicalSize(mainDefaultSize.width, mainDefaultSize.height));
      const d = await currentOrPrimaryMonitor();
      if (!d) return;
      const x = roundHalfUp((d.size.width / d.scaleFactor - mainDefaultSize.width) / 2);
      const y = roundHalfUp((d.size.height / d.scaleFactor - mainDefaultSize.height) / 2);
      await win.setPosition(logicalPosition(x, y));
    });
  }

  return {
    currentOrPrimaryMonitor,
    preferredMonitor,
    workAreaOf,
    placeAtEdge,
    placeHotspot,
    centerOnDisplay,
    coverWorkArea,
    startTopmostReassert,
    restoreMainWindowState,
    trackMainWindowState,
    resetMainWindowState,
  };
}
