import { defineConfig } from 'vite';
import { projectVersion } from './tools/project_version.mjs';

// Build-time settings reach the page as compile-time constants (see page/core/build_settings.ts).
const env = process.env;

// The server address: https, or plain http only for a loopback address and never in a release build.
function checkedServerUrl(text: string, release: boolean): string {
  const url = new URL(text);
  const loopback = /^(127\.\d+\.\d+\.\d+|localhost|\[::1\])$/.test(url.hostname);
  if (url.protocol === 'https:') return text;
  if (url.protocol === 'http:' && loopback && !release) return text;
  throw new Error(`BRIX_URL must be https${release ? ' in a release build' : ' (http only for a loopback address)'}: ${text}`);
}
const release = env.CHRONODECK_RELEASE === '1';
const brixUrl = checkedServerUrl(env.BRIX_URL ?? 'http://127.0.0.1:7311', release);
const define = {
  __CHANNEL__: JSON.stringify(env.CHRONODECK_CHANNEL ?? 'stable'),
  __BRIX_CLIENT_ID__: JSON.stringify(env.BRIX_CLIENT_ID ?? 'chronodeck-desktop'),
  __BRIX_URL__: JSON.stringify(brixUrl),
  __BRIX_ISSUER__: JSON.stringify(env.BRIX_ISSUER ?? ''),
  __BRIX_SHORT_LINK_BASE__: JSON.stringify(env.BRIX_SHORT_LINK_BASE ?? ''),
  // Written once, in CMakeLists.txt; the page tests compare with it too.
  __APP_VERSION__: JSON.stringify(projectVersion),
  __RELEASE_BUILD__: JSON.stringify(release),
};

export default defineConfig({
  root: 'page',
  base: './',
  define,
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  build: {
    outDir: env.PAGE_OUT_DIR ?? '../build/page-dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: false,
    target: 'es2022',
    // Terser packs the one module every window parses some 5 % smaller than the default minifier.
    minify: 'terser',
    terserOptions: { ecma: 2020, module: true, compress: { passes: 2 }, format: { comments: false } },
  },
  test: {
    root: '.',
    include: ['page/**/*.test.ts', 'page/**/*.test.tsx'],
    environment: 'node',
  },
});
