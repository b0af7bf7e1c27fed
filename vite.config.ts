import { defineConfig } from 'vite';

// Build-time settings reach the page as compile-time constants (see page/core/build_settings.ts).
const env = process.env;
const define = {
  __CHANNEL__: JSON.stringify(env.CHRONODECK_CHANNEL ?? 'stable'),
  __BRIX_CLIENT_ID__: JSON.stringify(env.BRIX_CLIENT_ID ?? 'chronodeck-desktop'),
  __BRIX_URL__: JSON.stringify(env.BRIX_URL ?? 'http://127.0.0.1:7311'),
  __BRIX_ISSUER__: JSON.stringify(env.BRIX_ISSUER ?? ''),
  __BRIX_SHORT_LINK_BASE__: JSON.stringify(env.BRIX_SHORT_LINK_BASE ?? ''),
  __APP_VERSION__: JSON.stringify('3.1.0'),
  __RELEASE_BUILD__: JSON.stringify(env.CHRONODECK_RELEASE === '1'),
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
  },
  test: {
    root: '.',
    include: ['page/**/*.test.ts', 'page/**/*.test.tsx'],
    environment: 'node',
  },
});
