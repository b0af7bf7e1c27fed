// The update-download memory benchmark's body (run it through update_download.sh,
// which provides the private keyring and display). The program, signed in,
// downloads a package of UPDATE_BENCH_MB (64) MiB served with its length
// announced, and once more without it (chunked), from the stand-in over https;
// the package is refused afterwards (it is no signed release), as a hostile
// server's would be. Prints, per download, the growth of the main process's
// peak resident memory (VmHWM) against the package size as a ratio (1.0 is one
// copy of the package), the capacity of the buffer the package was held in (as
// the program logs it; never more than the largest package allowed), and the
// main process's USS beside its PSS before and after (the package is freed
// once refused).
import { copyFileSync, chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { binary } from '../../tests/integration/program.mjs';
import { projectVersion } from '../project_version.mjs';
import { startProgram, waitFor } from '../../tests/webdriver/harness.mjs';
import { treeMemory } from './memory_figures.mjs';

const megabytes = Number(process.env.UPDATE_BENCH_MB ?? 64);
const size = megabytes * 1024 * 1024;
const mb = (kb) => `${(kb / 1024).toFixed(1)} MB`;
const status = (pid, field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
const mainMemory = (pid) => treeMemory(pid).processes.find((p) => p.pid === pid);
const mib = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MiB`;
// The capacity the last download's buffer had, from the program's log line.
const lastCapacity = (log) => {
  const lines = [...log.matchAll(/update package received: (\d+) bytes, held in (\d+) bytes/g)];
  return lines.length ? Number(lines[lines.length - 1][2]) : null;
};

const work = mkdtempSync(join(tmpdir(), 'chronodeck-update-bench-'));
const program = join(work, 'chronodeck');
copyFileSync(binary, program);
chmodSync(program, 0o755);
const app = await startProgram({
  program,
  standin: { https: true },
  env: (standin) => ({ CHRONODECK_TEST_UPDATE_SERVER: standin.httpsUrl, CHRONODECK_TEST_CA_FILE: standin.caFile }),
});
try {
  const pid = app.pid();
  const offered = `${Number(projectVersion.split('.')[0]) + 1}.0.0`;
  const { access_token: token } = app.standin.issueTokens();
  await waitFor(() => app.run('update', "return document.readyState === 'complete'"), { message: 'the page' });
  console.log(`package: ${megabytes} MiB`);
  for (const [label, query] of [['announced length', ''], ['chunked', '?chunked=1']]) {
    app.standin.registerUpdate({ version: offered, signature: 'c2ln', package: '', packageUrl: `/raw/bytes/${size}${query}` });
    const handle = await app.invoke('update', 'plugin:updater|check', { headers: [['Authorization', `Bearer ${token}`]], timeout: 15000 });
    const before = mainMemory(pid);
    writeFileSync(`/proc/${pid}/clear_refs`, '5'); // the peak starts again from the current resident size
    const resident = status(pid, 'VmRSS');
    const outcome = await app.invoke('update', 'plugin:updater|download', { rid: handle.rid }).then(
      () => 'installed?!',
      (error) => String(error),
    );
    const peak = status(pid, 'VmHWM') - resident;
    const after = mainMemory(pid);
    const capacity = lastCapacity(app.log());
    console.log(`${label}: peak growth ${mb(peak)} = ${(peak / (size / 1024)).toFixed(2)} x the package (${outcome})`);
    console.log(
      capacity === null
        ? '  buffer capacity: not in the log'
        : `  buffer capacity ${mib(capacity)} = ${(capacity / size).toFixed(2)} x the package`,
    );
    console.log(`  main process USS ${mb(before.uss)} -> ${mb(after.uss)}, PSS ${mb(before.pss)} -> ${mb(after.pss)}`);
  }
} finally {
  await app.stop();
  rmSync(work, { recursive: true, force: true });
}
