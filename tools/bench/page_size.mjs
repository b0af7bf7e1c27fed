#!/usr/bin/env node
// Page-size figure: the size of the page's main module (the script the entry
// page loads) raw, gzip (level 9) and Brotli (quality 11), from the page build
// in build/page-dist (scripts/build.sh makes it). Target: at most 45 KB Brotli.
import { readFileSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const dist = process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'build', 'page-dist');
const entry = /<script[^>]*src="\.?\/?([^"]+\.js)"/.exec(readFileSync(join(dist, 'index.html'), 'utf8'))?.[1];
if (!entry) throw new Error(`no module script in ${dist}/index.html`);
const code = readFileSync(join(dist, entry));
const gzip = gzipSync(code, { level: 9 }).length;
const brotli = brotliCompressSync(code, {
  params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: code.length },
}).length;
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
console.log(`main module ${entry}: raw ${code.length} B (${kb(code.length)}), gzip ${gzip} B (${kb(gzip)}), ` +
  `Brotli ${brotli} B (${kb(brotli)}; target <= 45 KB)`);
