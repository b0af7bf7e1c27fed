#!/usr/bin/env node
// Memory of a process tree (a process and all its descendants), three ways:
// - as if alone: every private page, plus each shared file mapping counted once
//   however many processes of the tree map it. This does not move when another
//   program maps the same libraries, so it is the figure to judge by;
// - USS: private pages only. It falls when another program (say a second
//   WebKit program) shares pages with this one;
// - PSS: shared pages split among all processes that map them.
// Usage: memory_figures.mjs <pid> [<reference pid>]
// Prints each process's figures, then the totals; with a reference tree (the
// bare engine), the program's totals beside the reference's as differences.
import { readFileSync, readdirSync } from 'node:fs';

/** A file's text, or '' when it cannot be read (a process that has just ended). */
export const readText = (path) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return '';
  }
};

export function processTree(pid) {
  const out = [pid];
  let tasks = [];
  try {
    tasks = readdirSync(`/proc/${pid}/task`);
  } catch {
    return out;
  }
  for (const task of tasks) {
    for (const child of readText(`/proc/${pid}/task/${task}/children`).split(/\s+/).filter(Boolean)) {
      out.push(...processTree(Number(child)));
    }
  }
  return out;
}

/** Per-process figures in kB and the tree's totals. */
export function treeMemory(pid) {
  const shared = new Map(); // mapping key -> largest shared size seen in one process
  const processes = [];
  for (const p of processTree(pid)) {
    const figures = { pid: p, name: readText(`/proc/${p}/comm`).trim() || '?', uss: 0, pss: 0, anon: 0 };
    let key = null;
    for (const line of readText(`/proc/${p}/smaps`).split('\n')) {
      const header = /^([0-9a-f]+)-([0-9a-f]+) \S+ ([0-9a-f]+) (\S+) (\d+)\s*(.*)$/.exec(line);
      if (header) {
        const [, start, end, offset, device, inode, path] = header;
        const size = parseInt(end, 16) - parseInt(start, 16);
        // One file region is the same pages in every process that maps it.
        key = inode !== '0' ? `${device}:${inode}:${offset}:${size}` : `${path}:${offset}:${size}:${p}`;
        continue;
      }
      const field = /^(\w+):\s+(\d+) kB/.exec(line);
      if (!field) continue;
      const kb = Number(field[2]);
      if (field[1] === 'Private_Clean' || field[1] === 'Private_Dirty') figures.uss += kb;
      else if (field[1] === 'Pss') figures.pss += kb;
      else if (field[1] === 'Anonymous') figures.anon += kb;
      else if ((field[1] === 'Shared_Clean' || field[1] === 'Shared_Dirty') && key) {
        figures.shared = (figures.shared ?? new Map()).set(key, (figures.shared?.get(key) ?? 0) + kb);
      }
    }
    for (const [k, kb] of figures.shared ?? []) shared.set(k, Math.max(shared.get(k) ?? 0, kb));
    delete figures.shared;
    processes.push(figures);
  }
  const sum = (name) => processes.reduce((total, p) => total + p[name], 0);
  const uss = sum('uss');
  const alone = uss + [...shared.values()].reduce((a, b) => a + b, 0);
  return { processes, alone, uss, pss: sum('pss') };
}

const mb = (kb) => `${(kb / 1024).toFixed(1)} MB`;
const signed = (kb) => `${kb >= 0 ? '+' : '-'}${mb(Math.abs(kb))}`;

/** The web process: the engine's process that runs the pages (the largest of them). */
const webProcess = (tree) =>
  tree.processes.filter((p) => p.name.startsWith('WebKitWebProces')).sort((a, b) => b.uss - a.uss)[0];

export function printTree(title, tree) {
  console.log(`${title}:`);
  for (const p of tree.processes) {
    console.log(
      `  ${p.name.padEnd(18)} pid ${String(p.pid).padEnd(7)} USS ${mb(p.uss).padStart(9)}   ` +
        `PSS ${mb(p.pss).padStart(9)}   anonymous ${mb(p.anon).padStart(9)}`,
    );
  }
  console.log(`  total: as if alone ${mb(tree.alone)}, USS ${mb(tree.uss)}, PSS ${mb(tree.pss)}`);
}

export function printComparison(program, bare) {
  const line = (label, a, b) => `  ${label.padEnd(28)} ${mb(a).padStart(9)}  ${mb(b).padStart(9)}  ${signed(a - b)}`;
  console.log(`  ${''.padEnd(28)} ${'program'.padStart(9)}  ${'bare'.padStart(9)}  difference`);
  console.log(line('as if alone (goal: <= +20)', program.alone, bare.alone));
  console.log(line('USS', program.uss, bare.uss));
  console.log(line('PSS', program.pss, bare.pss));
  const web = [webProcess(program), webProcess(bare)];
  if (web[0] && web[1]) console.log(line('web process anonymous', web[0].anon, web[1].anon));
  console.log(line('UI process USS', program.processes[0].uss, bare.processes[0].uss));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [pid, reference] = process.argv.slice(2).map(Number);
  if (!pid) {
    console.error('usage: memory_figures.mjs <pid> [<reference pid>]');
    process.exit(2);
  }
  const program = treeMemory(pid);
  printTree('program', program);
  if (reference) {
    const bare = treeMemory(reference);
    printTree('bare engine', bare);
    printComparison(program, bare);
  }
}
