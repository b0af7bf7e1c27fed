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
// bare engine), the program's totals beside the reference's as differences,
// and where the difference lies.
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

/**
 * What a mapping is called in the account of where memory lies: a file by its
 * path, anything else (the heap, anonymous memory, stacks) by its kind within
 * its process, since those pages are each process's own.
 */
const mappingName = (processName, inode, path) =>
  inode !== '0' ? path.replace(/ \(deleted\)$/, '') : `${processName}: ${path.split(' ')[0] || '[anonymous]'}`;

/**
 * Per-process figures in kB and the tree's totals; `byMapping` holds the
 * as-if-alone total split by mapping name (see mappingName).
 */
export function treeMemory(pid) {
  const shared = new Map(); // mapping key -> { kb: largest shared size seen in one process, name }
  const byMapping = new Map();
  const add = (name, kb) => byMapping.set(name, (byMapping.get(name) ?? 0) + kb);
  const processes = [];
  for (const p of processTree(pid)) {
    const figures = { pid: p, name: readText(`/proc/${p}/comm`).trim() || '?', uss: 0, pss: 0, anon: 0 };
    const sharedHere = new Map();
    let key = null;
    let name = null;
    for (const line of readText(`/proc/${p}/smaps`).split('\n')) {
      const header = /^([0-9a-f]+)-([0-9a-f]+) \S+ ([0-9a-f]+) (\S+) (\d+)\s*(.*)$/.exec(line);
      if (header) {
        const [, start, end, offset, device, inode, path] = header;
        const size = parseInt(end, 16) - parseInt(start, 16);
        // One file region is the same pages in every process that maps it.
        key = inode !== '0' ? `${device}:${inode}:${offset}:${size}` : `${path}:${offset}:${size}:${p}`;
        name = mappingName(figures.name, inode, path);
        continue;
      }
      const field = /^(\w+):\s+(\d+) kB/.exec(line);
      if (!field) continue;
      const kb = Number(field[2]);
      if (field[1] === 'Private_Clean' || field[1] === 'Private_Dirty') {
        figures.uss += kb;
        if (name) add(name, kb);
      } else if (field[1] === 'Pss') figures.pss += kb;
      else if (field[1] === 'Anonymous') figures.anon += kb;
      else if ((field[1] === 'Shared_Clean' || field[1] === 'Shared_Dirty') && key) {
        const seen = sharedHere.get(key);
        sharedHere.set(key, { kb: (seen?.kb ?? 0) + kb, name });
      }
    }
    for (const [k, region] of sharedHere) {
      if (region.kb > (shared.get(k)?.kb ?? 0)) shared.set(k, region);
    }
    processes.push(figures);
  }
  for (const region of shared.values()) add(region.name, region.kb);
  const sum = (field) => processes.reduce((total, p) => total + p[field], 0);
  const uss = sum('uss');
  const alone = uss + [...shared.values()].reduce((total, region) => total + region.kb, 0);
  return { processes, alone, uss, pss: sum('pss'), byMapping };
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

/** A process's kind in a mapping name: the program's and the bare engine's UI processes are one kind. */
const kindOf = (name, uiNames) => {
  const colon = name.indexOf(': ');
  if (colon < 0 || name.startsWith('/')) return name;
  const processName = name.slice(0, colon);
  return `${uiNames.has(processName) ? 'UI process' : processName}${name.slice(colon)}`;
};

/**
 * Where the as-if-alone difference lies: the mappings whose share differs most
 * (files by path; the heap and anonymous memory by process), and how much of
 * the program's total is in files that the bare engine does not map at all
 * (mostly the libraries that only the program links).
 */
export function printWhere(program, bare, rows = 14) {
  const uiNames = new Set([program.processes[0]?.name, bare.processes[0]?.name]);
  const byKind = (tree) => {
    const out = new Map();
    for (const [name, kb] of tree.byMapping) out.set(kindOf(name, uiNames), (out.get(kindOf(name, uiNames)) ?? 0) + kb);
    return out;
  };
  const [a, b] = [byKind(program), byKind(bare)];
  const differences = [...new Set([...a.keys(), ...b.keys()])]
    .map((name) => ({ name, kb: (a.get(name) ?? 0) - (b.get(name) ?? 0) }))
    .sort((x, y) => Math.abs(y.kb) - Math.abs(x.kb));
  console.log('  where the difference as if alone lies (largest first):');
  for (const { name, kb } of differences.slice(0, rows)) console.log(`    ${signed(kb).padStart(9)}  ${name}`);
  const onlyProgram = [...a].filter(([name]) => name.startsWith('/') && !b.has(name));
  const onlyKb = onlyProgram.reduce((total, [, kb]) => total + kb, 0);
  const libraries = onlyProgram.filter(([name]) => /\.so(\.|$)/.test(name));
  const librariesKb = libraries.reduce((total, [, kb]) => total + kb, 0);
  console.log(
    `    files only the program maps: ${onlyProgram.length}, ${mb(onlyKb)} together; ` +
      `of them ${libraries.length} libraries, ${mb(librariesKb)}`,
  );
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
    printWhere(program, bare);
  }
}
