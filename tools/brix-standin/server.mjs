#!/usr/bin/env node
// Runs the brix stand-in until SIGTERM or SIGINT. When it listens it prints one
// JSON line to stdout: {"http": ..., "https": ..., "caFile": ...}.
import { createStandin } from './lib/standin.mjs';
import { parseCliOptions, UsageError } from './lib/cli-options.mjs';

let options;
try {
  options = parseCliOptions(process.argv.slice(2));
} catch (e) {
  process.stderr.write(`${e.message}\n`);
  process.exit(e instanceof UsageError ? 2 : 1);
}

let standin;
try {
  standin = await createStandin(options);
} catch (e) {
  process.stderr.write(`brix stand-in: ${e.message}\n`);
  process.exit(1);
}

process.stdout.write(`${JSON.stringify({ http: standin.url, https: standin.httpsUrl, caFile: standin.caFile })}\n`);

let stopping = false;
async function stop() {
  if (stopping) return;
  stopping = true;
  await standin.close();
  process.exit(0);
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
