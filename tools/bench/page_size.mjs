#!/usr/bin/env node
// Page-size figures: the JavaScript each window loads at start, raw, gzip
// (level 9) and Brotli (quality 11), from the page build in build/page-dist
// (scripts/build.sh makes it). A window loads the entry module, the module of
// its own view (page/router.tsx names it), in the owner window (the strip) the
// owner's module (page/core/owner_session.ts), and what those import, each file
// compressed on its own as the program embeds it. Modules loaded only on demand
// later (the log bridge) are not counted. Target: at most 45 KB Brotli per window.
import { readFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const repo = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const dist = process.argv[2] ?? join(repo, 'build', 'page-dist');
const entry = /<script[^>]*src="\.?\/?([^"]+\.js)"/.exec(readFileSync(join(dist, 'index.html'), 'utf8'))?.[1];
if (!entry) throw new Error(`no module script in ${dist}/index.html`);
const folder = dirname(entry);

const sizes = new Map();
function sizeOf(file) {
  if (!sizes.has(file)) {
    const code = readFileSync(join(dist, file));
    sizes.set(file, {
      raw: code.length,
      gzip: gzipSync(code, { level: 9 }).length,
      brotli: brotliCompressSync(code, {
        params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: code.length },
      }).length,
    });
  }
  return sizes.get(file);
}

const text = (file) => readFileSync(join(dist, file), 'utf8');
const local = (spec) => join(folder, spec.replace(/^\.\//, ''));
/** A module with everything it imports statically. */
function closure(file, seen = new Set()) {
  if (seen.has(file)) return seen;
  seen.add(file);
  for (const [, spec] of text(file).matchAll(/(?:from|import)\s*"(\.\/[^"]+\.js)"/g)) closure(local(spec), seen);
  return seen;
}
const dynamicImports = (file) => [...text(file).matchAll(/import\(\s*"(\.\/[^"]+\.js)"\s*\)/g)].map(([, spec]) => local(spec));
const chunkOf = (name) => [...entryFiles].flatMap(dynamicImports).find((file) => basename(file).startsWith(`${name}-`));
const ownerWindow = 'strip';

// Window label -> the view module's file name, as the router loads it.
const router = readFileSync(join(repo, 'page', 'router.tsx'), 'utf8');
const views = [...router.matchAll(/\['(\w+)',\s*\(\)\s*=>\s*import\('\.\/([^']+)'\)/g)].map(([, label, path]) => [label, basename(path)]);
if (views.length === 0) throw new Error('no window views found in page/router.tsx');

const entryFiles = closure(entry);
const ownerModule = chunkOf('owner_session');
if (!ownerModule) throw new Error(`no chunk for owner_session in ${entry}`);

const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const pad = (s, n) => String(s).padStart(n);
console.log(`entry module ${entry} with its imports: ${entryFiles.size} files`);
let largest = null;
for (const [label, name] of views) {
  const view = chunkOf(name);
  if (!view) throw new Error(`no chunk for ${name} (window ${label}) in ${entry}`);
  const files = closure(view, new Set(entryFiles));
  if (label === ownerWindow) closure(ownerModule, files);
  const total = { raw: 0, gzip: 0, brotli: 0 };
  for (const file of files) {
    const s = sizeOf(file);
    total.raw += s.raw;
    total.gzip += s.gzip;
    total.brotli += s.brotli;
  }
  if (!largest || total.brotli > largest.brotli) largest = { label, ...total };
  console.log(
    `window ${label.padEnd(8)} ${pad(files.size, 2)} files: raw ${pad(total.raw, 6)} B (${pad(kb(total.raw), 8)}), ` +
      `gzip ${pad(total.gzip, 6)} B (${pad(kb(total.gzip), 7)}), Brotli ${pad(total.brotli, 6)} B (${pad(kb(total.brotli), 7)})`,
  );
}
console.log(`largest: window ${largest.label}, Brotli ${largest.brotli} B (${kb(largest.brotli)}; target <= 45 KB per window)`);
