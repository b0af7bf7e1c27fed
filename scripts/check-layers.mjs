#!/usr/bin/env node
// Fails when a native source includes a header of a folder above its own.
//
// The folders of src/ (and config/) stand in layers, lowest first. A file may
// include headers of its own layer and of the layers below it, never of one
// above: the portable code sits on the platform interfaces, the command groups
// on the framework, the dispatcher's table on the groups, and start-up on
// everything. Folders of one layer are peers and may include each other.
// Backends under src/platform/ (gtk/, linux/) include no other backend.
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const LAYERS = [
  ['base'], // shared vocabulary (Json, CommandOutcome, ArgReader, UTF-8, ...): includes nothing else of ours
  ['config'], // compiled configuration
  ['log', 'files'], // the log file, atomic file replacement, private folders
  ['platform'], // the OS behind interfaces (host.h, desktop.h, system.h) and its backends
  ['framework'], // what command bodies run in: environment, guard, page assets, plugin:* commands
  ['brix_http', 'oauth', 'presence', 'secrets', 'shell', 'system', 'update', 'windows'], // the command groups
  ['command'], // the command table and the dispatcher
  ['app'], // start-up, managed state, setup step
];
const rank = new Map(LAYERS.flatMap((folders, i) => folders.map((f) => [f, i])));
const include = /^\s*#\s*include\s+"([^"]+)"/gm;

const root = join(dirname(fileURLToPath(import.meta.url)), '..');

function sources(folder) {
  return readdirSync(join(root, folder), { recursive: true })
    .filter((name) => name.endsWith('.h') || name.endsWith('.cpp'))
    .map((name) => join(folder, name));
}

// The layer folder of a path relative to src/ (or "config/..."); null for src/main.cpp.
const folderOf = (path) => {
  const parts = path.split('/');
  return parts.length >= 2 ? parts[0] : null;
};
const backendOf = (path) => {
  const parts = path.split('/');
  return parts.length >= 3 && parts[0] === 'platform' ? parts[1] : null;
};

const problems = [];
for (const file of [...sources('src'), ...sources('config')]) {
  const own = file.startsWith('src/') ? relative('src', file) : file;
  const ownFolder = folderOf(own);
  if (ownFolder === null) continue; // src/main.cpp joins the backend and the application
  if (!rank.has(ownFolder)) {
    problems.push(`${file}: folder ${ownFolder}/ has no layer in scripts/check-layers.mjs`);
    continue;
  }
  for (const [, included] of readFileSync(join(root, file), 'utf8').matchAll(include)) {
    const target = folderOf(included);
    if (!rank.has(target)) continue; // generated headers and the like
    if (rank.get(target) > rank.get(ownFolder)) {
      problems.push(`${file}: includes ${included} (${target}/ stands above ${ownFolder}/)`);
    } else if (backendOf(own) && backendOf(included) && backendOf(own) !== backendOf(included)) {
      problems.push(`${file}: includes ${included} (one backend includes another)`);
    }
  }
}
for (const problem of problems) console.error(problem);
process.exit(problems.length ? 1 : 0);
