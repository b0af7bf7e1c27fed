// A private X display whose window manager composites (metacity): what a
// desktop with shadows and translucency shows. The flows
// otherwise run on Xvfb + openbox, which composites nothing.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { waitFor } from './harness.mjs';

function ended(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once('exit', resolve);
  });
}

/** Starts Xvfb and metacity with its compositor; resolves to { display, stop() }. */
export async function startCompositedDisplay() {
  const folder = mkdtempSync(join(tmpdir(), 'chronodeck-composited-'));
  const displayFile = join(folder, 'display');
  // Xvfb picks a free display number and writes it to fd 3.
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', openSync(displayFile, 'w')],
  });
  let wm = null;
  const stop = async () => {
    for (const child of [wm, xvfb]) {
      if (!child) continue;
      child.kill('SIGTERM');
      await ended(child);
    }
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    const number = await waitFor(() => readFileSync(displayFile, 'utf8').trim(), { message: 'Xvfb' });
    const display = `:${number}`;
    const env = { ...process.env, DISPLAY: display };
    wm = spawn('metacity', ['--compositor=xrender', '--sm-disable'], { env, stdio: 'ignore' });
    await waitFor(() => compositing(env), { message: 'the compositing window manager' });
    return { display, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

// A compositing manager owns the selection _NET_WM_CM_S0; no X tool here
// reports selection owners, so ask Xlib directly.
const selectionOwnerProbe = `
import ctypes
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.restype = ctypes.c_ulong
d = ctypes.c_void_p(x.XOpenDisplay(None))
print(x.XGetSelectionOwner(d, ctypes.c_ulong(x.XInternAtom(d, b'_NET_WM_CM_S0', 0))))`;

function compositing(env) {
  try {
    return execFileSync('python3', ['-c', selectionOwnerProbe], { env, encoding: 'utf8' }).trim() !== '0';
  } catch {
    return false;
  }
}
