// The tray of the real program, shown to a StatusNotifier watcher of the tests'
// own (build/sni_watcher) on a private D-Bus session; its menu is read and
// its items chosen through the menu's D-Bus interface, as a tray host does.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, repoRoot, start, waitFor, windowsOf } from './program.mjs';

const watcherBinary = join(repoRoot, 'build', 'sni_watcher');

/** A process whose standard output is collected; `line(pattern)` waits for a matching line. */
function collect(child) {
  let out = '';
  child.stdout.on('data', (d) => (out += d));
  return {
    child,
    line: (pattern) => waitFor(() => pattern.exec(out), 10000),
  };
}

/** A private session bus, so this file's watcher owns the watcher's name alone. */
async function privateBus() {
  const config = join(repoRoot, 'tests', 'integration', 'private-bus.conf');
  const daemon = collect(spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] }));
  const address = (await daemon.line(/^(unix:\S+)$/m))?.[1];
  assert.ok(address, 'no private D-Bus session');
  return { address, stop: () => daemon.child.kill() };
}

function gdbus(address, dest, path, method, ...args) {
  return execFileSync('gdbus', ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, '--', ...args], {
    encoding: 'utf8',
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
  }).trim();
}

/** The menu's items in order as [id, label or "separator"], read with GetLayout. */
function menuItems(address, dest, menuPath) {
  const layout = gdbus(address, dest, menuPath, 'com.canonical.dbusmenu.GetLayout', '0', '-1', '[]');
  const items = [];
  for (const m of layout.matchAll(/<\((\d+), \{([^}]*)\}, @av \[\]\)>/g)) {
    const props = m[2];
    items.push([Number(m[1]), /'type': <'separator'>/.test(props) ? 'separator' : /'label': <'([^']*)'>/.exec(props)?.[1]]);
  }
  return items;
}

let bus;
let watcher;
let home;
let run;
let item;

before(async () => {
  bus = await privateBus();
  watcher = collect(spawn(watcherBinary, [], { env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address }, stdio: ['ignore', 'pipe', 'inherit'] }));
  assert.ok(await watcher.line(/^watching /m), 'the watcher did not start');
  home = makeHome();
  home.env.DBUS_SESSION_BUS_ADDRESS = bus.address;
  run = start(home);
  assert.equal(await run.started, true, run.err());
  const registered = await watcher.line(/^registered (\S+) (\S+)$/m);
  assert.ok(registered, 'the tray did not register with the watcher');
  item = { dest: registered[1], path: registered[2] };
});

after(async () => {
  await home?.cleanup();
  watcher?.child.kill();
  bus?.stop();
});

test('the tray shows the stopwatch titled "Chronodeck" with the six items and the separator in order', () => {
  const get = (name) => gdbus(bus.address, item.dest, item.path, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', name);
  assert.match(get('Title'), /'Chronodeck'/);
  assert.match(get('Status'), /'Active'/);
  assert.match(get('IconName'), /'chronodeck-tray'/);
  const menuPath = /objectpath '([^']+)'/.exec(get('Menu'))[1];
  item.menu = menuPath;
  assert.deepEqual(menuItems(bus.address, item.dest, menuPath).map(([, label]) => label), [
    'Otevřít aplikaci',
    'Pauza / Pokračovat',
    'Reset pozic oken',
    'Vrátit lišty navrch (always-on-top)',
    'Nastavení',
    'separator',
    'Konec',
  ]);
});

test('"Otevřít aplikaci" shows the main window; "Konec" ends the program with code 0', async () => {
  const items = new Map(menuItems(bus.address, item.dest, item.menu).map(([id, label]) => [label, id]));
  const click = (label) =>
    gdbus(bus.address, item.dest, item.menu, 'com.canonical.dbusmenu.Event', String(items.get(label)), 'clicked', '<int32 0>', '0');
  click('Otevřít aplikaci');
  const main = await waitFor(() => windowsOf(run.child.pid).find((w) => w.viewable && w.name.startsWith('Chronodeck ')));
  assert.ok(main, 'the main window did not show');
  const quitAt = Date.now();
  click('Konec');
  const { code } = await run.exited;
  assert.equal(code, 0);
  // The owner page sent its held-back edits (none) and quit itself, well before the native fallback of 3 s.
  assert.ok(Date.now() - quitAt < 2500, `quit took ${Date.now() - quitAt} ms`);
  assert.match(readFileSync(join(home.logDir, 'Chronodeck.log'), 'utf8'), /\[INFO\] Chronodeck stopped/);
});

test('without a notification area the program runs on and logs a warning', async (t) => {
  const lonely = await privateBus();
  const other = makeHome();
  other.env.DBUS_SESSION_BUS_ADDRESS = lonely.address;
  t.after(async () => {
    await other.cleanup();
    lonely.stop();
  });
  const alone = start(other);
  assert.equal(await alone.started, true, alone.err());
  const warned = await waitFor(() => /\[WARN\] no notification area on this desktop/.test(readFileSync(join(other.logDir, 'Chronodeck.log'), 'utf8')));
  assert.ok(warned, 'no warning about the missing notification area');
  assert.equal(alone.child.exitCode, null, 'the program ended');
});
