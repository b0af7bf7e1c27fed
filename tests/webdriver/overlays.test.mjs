// The overlays as users get them, one program start shared by the flows of
// this file: the strip at the top edge with the unlogged time, the hotspot
// that opens the panel on hover, the panel's totals, shares, rows, pin, hide
// delay and snooze box, a row's pause reaching the stand-in, and the alert
// frame around the work area while the pointer still reaches what lies below.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { startProgram, waitFor } from './harness.mjs';
import { x } from '../integration/program.mjs';

let app;
let nodes;
before(async () => {
  app = await startProgram();
  nodes = app.standin.timer().items.map((i) => i.node.id);
});
after(() => app?.stop());

/** A timer of two rows, 95 s active and 4,000 s paused; paused as a whole or running. */
function setTimer({ paused }) {
  app.standin.setTimer({
    paused,
    items: [
      { id: 901, status: 'active', seconds: 95, loggedSeconds: 0, nodeId: nodes[0] },
      { id: 902, status: 'paused', seconds: 4000, loggedSeconds: 0, nodeId: nodes[1] },
    ],
  });
}

const shownWindow = (role) => app.xWindows().find((w) => w.role === role && w.viewable);
const mouseTo = (px, py) => x('xdotool', 'mousemove', '--sync', String(px), String(py));
/** The top-level X window under the pointer: the window manager's frame of a client. */
const windowUnderPointer = () => Number(/WINDOW=(\d+)/.exec(x('xdotool', 'getmouselocation', '--shell'))[1]);
/** The top-level window holding a client window (its frame, or itself when unframed). */
function frameOf(id) {
  let current = Number(id);
  for (;;) {
    const tree = x('xwininfo', '-tree', '-id', String(current));
    const parent = Number(/Parent window id: (0x[0-9a-f]+)/.exec(tree)[1]);
    const root = Number(/Root window id: (0x[0-9a-f]+)/.exec(tree)[1]);
    if (parent === root) return current;
    current = parent;
  }
}

const stripProbe = `
  const q = (s) => document.querySelector(s);
  return {
    shown: q('[data-strip="shown"]')?.textContent,
    tooltip: q('[data-strip="time"]')?.title,
    marks: document.querySelectorAll('[data-mark="pause"]').length,
    rows: [...document.querySelectorAll('[data-strip-row]')].map((r) => r.dataset.stripRow),
  };`;

test('the strip shows the unlogged time with its tooltip, framed by pause marks while paused, at the top centre', async () => {
  setTimer({ paused: true });
  const strip = await app.waitInPage('strip', `const s = (${`() => {${stripProbe}}`})(); return s.shown === '1:08:15' && s;`, {
    message: 'the strip with the paused timer',
  });
  assert.deepEqual(strip, { shown: '1:08:15', tooltip: 'Celkem nezalogováno · jen aktivní 1:35', marks: 2, rows: ['901'] });

  await app.invoke('panel', 'plugin:event|emit', { event: 'vx:settings', payload: { stripTimeScope: 'active' } });
  const active = await app.waitInPage('strip', `const s = (${`() => {${stripProbe}}`})(); return s.shown === '1:35' && s;`);
  assert.equal(active.tooltip, 'Jen aktivní požadavky · celkem nezalogováno 1:08:15');
  await app.invoke('panel', 'plugin:event|emit', { event: 'vx:settings', payload: { stripTimeScope: 'total' } });

  // The window follows its content: centred at the top edge of the 1920-pixel display.
  const placed = await waitFor(() => {
    const w = shownWindow('strip');
    return w && w.width !== 760 ? w : null;
  }, { message: 'the strip placed by its page' });
  assert.equal(placed.y, 0);
  assert.equal(placed.x, Math.floor((1920 - placed.width) / 2 + 0.5));
  await app.screenshot('strip', 'overlay-strip');

  // Click-through: over the strip (away from the hotspot) the pointer reaches what lies below.
  const hotspot = shownWindow('hotspot');
  mouseTo(placed.x + placed.width - 4, placed.y + placed.height - 2);
  assert.ok(hotspot.x + hotspot.width < placed.x + placed.width - 4, 'the hotspot covers the probe point');
  assert.notEqual(windowUnderPointer(), frameOf(placed.id));
});

/** A panel of 30 pixels along the bottom edge: the window manager takes it off the work area. */
async function bottomPanel() {
  const title = 'chronodeck-test-panel';
  const panel = spawn('xmessage', ['-geometry', '1920x30+0+1050', '-title', title, 'panel'], { stdio: 'ignore' });
  const id = await waitFor(() => {
    try {
      return x('xdotool', 'search', '--name', `^${title}$`).split('\n')[0];
    } catch {
      return null;
    }
  }, { message: 'the panel window' });
  x('xprop', '-id', id, '-f', '_NET_WM_STRUT_PARTIAL', '32c', '-set', '_NET_WM_STRUT_PARTIAL', '0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 1919');
  await waitFor(() => /= 0, 0, 1920, 1050/.test(x('xprop', '-root', '_NET_WORKAREA')), { message: 'the smaller work area' });
  return panel;
}

test('the alert frames the work area while the timer is stopped, and the pointer reaches the window below', async () => {
  setTimer({ paused: false });
  await waitFor(() => !shownWindow('alert'), { message: 'no alert while the timer runs' });
  const panel = await bottomPanel();
  // A window in the middle of the screen, under the alert.
  const below = spawn('xmessage', ['-geometry', '300x100+810+490', 'below the alert'], { stdio: 'ignore' });
  try {
    setTimer({ paused: true });
    const alert = await waitFor(() => shownWindow('alert'), { message: 'the alert window shown' });
    assert.deepEqual([alert.x, alert.y, alert.width, alert.height], [0, 0, 1920, 1050]);
    const frame = await app.run('alert', `
      return [...document.querySelectorAll('[data-alert-edge], [data-alert-glow]')].map((el) => {
        const r = el.getBoundingClientRect();
        return [el.dataset.alertEdge ?? 'glow', r.left, r.top, r.width, r.height, getComputedStyle(el).pointerEvents];
      });`);
    // A 7 px line along each edge of the 1920 x 1050 work area, with its 70 px glow inside.
    assert.deepEqual(frame, [
      ['glow', 0, 7, 1920, 70, 'none'], ['top', 0, 0, 1920, 7, 'none'],
      ['glow', 0, 973, 1920, 70, 'none'], ['bottom', 0, 1043, 1920, 7, 'none'],
      ['glow', 7, 7, 70, 1036, 'none'], ['left', 0, 0, 7, 1050, 'none'],
      ['glow', 1843, 7, 70, 1036, 'none'], ['right', 1913, 0, 7, 1050, 'none'],
    ]);
    // The lines and their glow blink together, step by step: at any moment all eight share one opacity.
    const opacities = () => app.run('alert', `
      return [...document.querySelectorAll('[data-alert-edge], [data-alert-glow]')].map((el) => getComputedStyle(el).opacity);`);
    const first = await opacities();
    assert.equal(first.length, 8);
    assert.equal(new Set(first).size, 1, `one opacity for lines and glow: ${first}`);
    const next = await waitFor(async () => {
      const now = await opacities();
      return now[0] !== first[0] ? now : null;
    }, { message: 'the frame blinking' });
    assert.equal(new Set(next).size, 1, `one opacity for lines and glow: ${next}`);
    await app.screenshot('alert', 'overlay-alert');

    const xmessage = await waitFor(() => {
      try {
        return x('xdotool', 'search', '--name', '^xmessage$').split('\n')[0];
      } catch {
        return null;
      }
    }, { message: 'the window below' });
    mouseTo(960, 540);
    assert.equal(windowUnderPointer(), frameOf(xmessage));
    assert.notEqual(frameOf(xmessage), frameOf(alert.id));
    // The alert never takes the focus.
    const focused = x('xdotool', 'getwindowfocus');
    assert.notEqual(focused, String(Number(alert.id)));
  } finally {
    below.kill();
    panel.kill();
  }
  setTimer({ paused: false });
  await waitFor(() => !shownWindow('alert'), { message: 'the alert hidden once the timer runs' });
});

const panelProbe = `
  const q = (s) => document.querySelector(s);
  return {
    label: q('[data-panel="status-label"]')?.textContent,
    total: q('[data-panel="total"]')?.textContent,
    active: q('[data-panel="active"]')?.textContent,
    segments: [...document.querySelectorAll('[data-segment]')].map((s) => Number(parseFloat(s.style.width).toFixed(2))),
    // A paused row's segment and dot are faded.
    faded: [...document.querySelectorAll('[data-segment], [data-panel-row] [data-dot]')].map((e) => getComputedStyle(e).opacity),
    pin: q('[data-panel="pin"]')?.title,
    shares: [...document.querySelectorAll('[data-row-share]')].map((s) => s.textContent),
    pause: [...document.querySelectorAll('[data-panel-row]')].map((r) => r.querySelector('[data-row-pause]') ? 'pause' : 'split'),
    snooze: [...document.querySelectorAll('[data-snooze]')].map((b) => b.textContent),
    pauseButton: q('[data-panel="pause"]')?.textContent,
  };`;

test('hovering the hotspot shows the panel with totals, shares, row buttons and the snooze box; it hides after the delay unless pinned', async () => {
  setTimer({ paused: true });
  const hotspot = await waitFor(() => {
    const w = shownWindow('hotspot');
    return w && w.width !== 120 ? w : null;
  }, { message: 'the hotspot placed over the label' });
  mouseTo(hotspot.x + Math.floor(hotspot.width / 2), hotspot.y + 1);
  const panel = await waitFor(() => shownWindow('panel'), { message: 'the panel mapped after the hover' });
  const content = await app.waitInPage('panel', `const p = (() => {${panelProbe}})(); return p.label === 'Pozastaveno' && p.total === '1:08:15' && p;`, {
    message: 'the panel showing the paused timer',
  });
  assert.deepEqual(content, {
    label: 'Pozastaveno',
    total: '1:08:15',
    active: '(1:35)',
    segments: [2.32, 97.68],
    faded: ['1', '0.4', '1', '0.4'],
    pin: 'Přišpendlit — panel zůstane otevřený',
    shares: ['2%', '98%'],
    pause: ['pause', 'split'],
    snooze: ['5m', '10m', '20m', '30m', '60m'],
    pauseButton: 'Pokračovat',
  });
  // The panel hangs from the top edge, centred.
  const placed = await waitFor(() => {
    const w = shownWindow('panel');
    return w && w.width !== 580 ? w : null;
  }, { message: 'the panel placed by its page' });
  assert.equal(placed.y, 0);
  assert.equal(placed.x, Math.floor((1920 - placed.width) / 2 + 0.5));
  await app.screenshot('panel', 'overlay-panel');

  // Pinned, it stays when the mouse leaves; unpinned, it hides after the delay (50 ms).
  mouseTo(panel.x + 40, panel.y + 60);
  await (await app.switchTo('panel'), app.driver.findElement({ css: '[data-panel="pin"]' })).click();
  mouseTo(100, 900);
  // Nothing marks a hide that does not come: ten times the delay pass without it.
  const tenHideDelays = 500;
  await new Promise((r) => setTimeout(r, tenHideDelays));
  assert.ok(shownWindow('panel'), 'the pinned panel hid');
  mouseTo(panel.x + 40, panel.y + 60);
  await app.driver.findElement({ css: '[data-panel="pin"]' }).click();
  mouseTo(100, 900);
  await waitFor(() => !shownWindow('panel'), { message: 'the panel hidden after the mouse left' });
});

test('a row paused in the panel reaches the stand-in', async () => {
  setTimer({ paused: false });
  const since = app.standin.requests().at(-1)?.seq ?? 0;
  await app.invoke('panel', 'show_panel');
  await app.waitInPage('panel', "return document.querySelector('[data-panel-row=\"901\"] [data-row-pause]') !== null", {
    message: 'the active row with its pause button',
  });
  await app.switchTo('panel');
  await app.driver.findElement({ css: '[data-panel-row="901"] [data-row-pause]' }).click();
  const sent = await waitFor(() => {
    const commands = app.standin
      .requests({ path: '/api/ext/v1/me/timer/commands', method: 'POST', since })
      .map((r) => JSON.parse(r.body));
    return commands.length ? commands : null;
  }, { message: 'the pause command' });
  assert.equal(sent.length, 1);
  assert.equal(sent[0].itemId, 901);
  assert.match(sent[0].command, /pause/);
  await app.invoke('panel', 'hide_panel');
});
