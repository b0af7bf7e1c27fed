// Builds the page once for all flows, into its own folder so the program's build output
// is left alone. With E2E_PAGE_DIR set, the flows use that build as it is.
import { execFileSync } from 'node:child_process';
import { resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export default function setup(): void {
  if (process.env.E2E_PAGE_DIR) return;
  const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
  execFileSync(process.execPath, [resolve(root, 'node_modules/vite/bin/vite.js'), 'build', '--logLevel', 'warn'], {
    cwd: root,
    // The build's output folder is relative to the page folder.
    env: { ...process.env, PAGE_OUT_DIR: '../build/e2e-page' },
    stdio: 'inherit',
  });
}
