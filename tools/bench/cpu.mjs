// The CPU benchmark's body (run it through cpu.sh). The program with a running
// timer and the bare engine run side by side for SECONDS_TO_MEASURE (60) s
// after a 10 s start; prints each process's share of one core, both totals
// and their ratio, then both trees' memory.
import { cpuTicks, hz, pointPanel, sleep, startRun, totalTicks, treeMemory } from './harness.mjs';
import { printComparison, printTree } from './memory_figures.mjs';

const seconds = Number(process.env.SECONDS_TO_MEASURE ?? 60);
const run = await startRun({ barePush: process.env.BARE_PUSH === '1' });
try {
  await sleep(10_000); // start-up, sign-in, first state and history
  if (process.env.PANEL === '1') console.log((await pointPanel(run.app.pid, true)) ? 'panel shown' : 'panel NOT shown');
  const before = [cpuTicks(run.app.pid), cpuTicks(run.bare.pid)];
  await sleep(seconds * 1000);
  const after = [cpuTicks(run.app.pid), cpuTicks(run.bare.pid)];
  const share = (ticks) => (100 * ticks) / hz / seconds;
  const shares = [0, 1].map((i) => {
    console.log(i === 0 ? 'program:' : `bare engine${process.env.BARE_PUSH === '1' ? ' (pushing a 6 KB state into its hidden views)' : ''}:`);
    for (const [pid, { name, ticks }] of after[i]) {
      const used = ticks - (before[i].get(pid)?.ticks ?? 0);
      console.log(`  ${name.padEnd(18)} pid ${String(pid).padEnd(7)} ${share(used).toFixed(2).padStart(6)}% of one core`);
    }
    return share(totalTicks(after[i]) - totalTicks(before[i]));
  });
  const worklogs = run.brix.requests({ path: '/api/ext/v1/me/worklogs' }).length;
  console.log(`work-log loads seen by the server: ${worklogs}`);
  console.log(
    `CPU over ${seconds} s, all processes: program ${shares[0].toFixed(2)}% of one core, ` +
      `bare engine ${shares[1].toFixed(2)}%; ratio ${(shares[0] / shares[1]).toFixed(2)} (goal: at most 1.5), ` +
      `difference ${(shares[0] - shares[1]).toFixed(2)} points`,
  );
  const trees = [treeMemory(run.app.pid), treeMemory(run.bare.pid)];
  printTree('program memory', trees[0]);
  printTree('bare engine memory', trees[1]);
  printComparison(trees[0], trees[1]);
} finally {
  await run.cleanup();
}
