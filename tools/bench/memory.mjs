// The memory benchmark's body (run it through memory.sh). The program with a
// running timer and the bare engine side by side: their memory 10 s after the
// start, then again after LATER_SECONDS (300) more with the panel opened and
// closed every minute (0 skips the second figure).
import { pointPanel, sleep, startRun, treeMemory } from './harness.mjs';
import { printComparison, printTree, printWhere } from './memory_figures.mjs';

const later = Number(process.env.LATER_SECONDS ?? 300);
const run = await startRun();
const report = (title) => {
  const trees = [treeMemory(run.app.pid), treeMemory(run.bare.pid)];
  console.log(`--- ${title}`);
  printTree('program', trees[0]);
  printTree('bare engine', trees[1]);
  printComparison(trees[0], trees[1]);
  printWhere(trees[0], trees[1]);
};
try {
  await sleep(10_000);
  report('10 s after the start');
  if (later > 0) {
    let opened = 0;
    const started = Date.now();
    while (Date.now() - started < later * 1000) {
      await sleep(Math.min(55_000, Math.max(0, later * 1000 - (Date.now() - started))));
      if (Date.now() - started >= later * 1000) break;
      if (await pointPanel(run.app.pid, true)) opened += 1;
      await sleep(3_000);
      await pointPanel(run.app.pid, false);
    }
    report(`${later} s later, the panel opened and closed ${opened} times meanwhile`);
  }
} finally {
  await run.cleanup();
}
