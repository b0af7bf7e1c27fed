// A stand-in for the system's web browser: registered as the default handler
// of http and https links for one program run, it records every address the
// program opens and loads it like a browser that follows redirects, so a
// browser sign-in reaches the program's loopback listener through the brix
// stand-in. While held, it only records.
import { chmodSync, existsSync, mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const script = join(dirname(fileURLToPath(import.meta.url)), 'browser_standin_open.mjs');

export function makeBrowserStandin() {
  const root = mkdtempSync(join(tmpdir(), 'chronodeck-browser-'));
  const apps = join(root, 'share', 'applications');
  mkdirSync(apps, { recursive: true });
  chmodSync(script, 0o755);
  writeFileSync(
    join(apps, 'chronodeck-test-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Test browser',
      `Exec=${process.execPath} ${script} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;',
      'NoDisplay=true',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(apps, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=chronodeck-test-browser.desktop\nx-scheme-handler/https=chronodeck-test-browser.desktop\n',
  );
  const record = join(root, 'opened.txt');
  const hold = join(root, 'hold');
  return {
    /** Environment for the program: this browser comes first among the handlers. */
    env: {
      XDG_DATA_DIRS: `${join(root, 'share')}:${process.env.XDG_DATA_DIRS ?? '/usr/local/share:/usr/share'}`,
      CHRONODECK_TEST_BROWSER_DIR: root,
    },
    /** Every address opened so far. */
    opened: () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : []),
    /** While held, addresses are recorded and not loaded (a user who never finishes signing in). */
    setHold: (on) => (on ? writeFileSync(hold, '') : rmSync(hold, { force: true })),
    cleanup: () => rmSync(root, { recursive: true, force: true }),
  };
}
