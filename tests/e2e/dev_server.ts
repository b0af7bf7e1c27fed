// The page's development server, for flows that must call page modules directly
// (for example the log functions, which no view calls on its own yet). The built page
// stays the default; this serves the sources of page/ at the same paths.
import { resolve } from 'node:path';
import { createServer } from 'vite';

export interface DevServer {
  origin: string;
  close(): Promise<void>;
}

export async function startPageDevServer(repoRoot: string): Promise<DevServer> {
  const server = await createServer({
    configFile: resolve(repoRoot, 'vite.config.ts'),
    root: resolve(repoRoot, 'page'),
    cacheDir: resolve(repoRoot, 'build/e2e-vite-cache'),
    logLevel: 'warn',
    clearScreen: false,
    // No live reload and no dependency discovery: either could reload a page mid-flow.
    server: { host: '127.0.0.1', port: 0, strictPort: false, hmr: false, watch: null },
    optimizeDeps: { noDiscovery: true, include: [] },
  });
  await server.listen();
  const address = server.httpServer?.address();
  if (!address || typeof address === 'string') throw new Error('the development server has no TCP address');
  return { origin: `http://127.0.0.1:${address.port}`, close: () => server.close() };
}
