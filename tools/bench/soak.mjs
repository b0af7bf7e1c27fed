// The soak benchmark's body (run it through soak.sh): the program with a
// running timer and its main window shown for SOAK_MINUTES (10). Every minute
// it prints the UI process's and all processes' USS and their growth over that
// minute, then the growth per minute once warmed up (from the third minute on).
import { chooseTrayItem, shownWindows, sleep, startRun, treeMemory } from './harness.mjs';

const minutes = Number(process.env.SOAK_MINUTES ?? 10);
const warmUp = Math.min(3, minutes - 1);
const run = await startRun({ bare: false });
const mb = (kb) => (kb / 1024).toFixed(1);
try {
  await sleep(5_000);
  chooseTrayItem(run.tray, 'Otevřít aplikaci');
  await sleep(2_000);
  console.log(shownWindows(run.app.pid, '^Chronodeck ').length > 0 ? 'main window shown' : 'main window NOT shown');
  const samples = [];
  // Buffers come and go by megabytes within a second (a frame drawn, a
  // message on its way): each figure is the median of five readings 2 s apart.
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const take = async () => {
    const readings = [];
    for (let i = 0; i < 5; i += 1) {
      if (i > 0) await sleep(2_000);
      const tree = treeMemory(run.app.pid);
      readings.push({ ui: tree.processes[0].uss, all: tree.uss, alone: tree.alone });
    }
    samples.push({
      ui: median(readings.map((r) => r.ui)),
      all: median(readings.map((r) => r.all)),
      alone: median(readings.map((r) => r.alone)),
    });
  };
  await take();
  for (let minute = 1; minute <= minutes; minute += 1) {
    await sleep(52_000);
    await take();
    const [prev, now] = samples.slice(-2);
    console.log(
      `minute ${String(minute).padStart(2)}: UI process USS ${mb(now.ui)} MB (${mb(now.ui - prev.ui)}), ` +
        `all processes USS ${mb(now.all)} MB (${mb(now.all - prev.all)}), as if alone ${mb(now.alone)} MB`,
    );
  }
  const from = samples[warmUp];
  const to = samples[samples.length - 1];
  const span = samples.length - 1 - warmUp;
  console.log(
    `growth once warmed up (minutes ${warmUp}-${minutes}): UI process ${mb((to.ui - from.ui) / span)} MB a minute, ` +
      `all processes ${mb((to.all - from.all) / span)} MB a minute (goal: under 0.2)`,
  );
} finally {
  await run.cleanup();
}
