// Command-line options of server.mjs.

const usage = `usage: node tools/brix-standin/server.mjs [--host 127.0.0.1] [--port 0] [--https-port 0]
       [--demo] [--request-log FILE] [--state FILE] [--client-id ID] [--access-ttl SECONDS]
       [--refresh-token TOKEN] [--keepalive-ms MS]`;

export class UsageError extends Error {}

const valued = {
  '--host': ['host', String],
  '--port': ['port', 'port'],
  '--https-port': ['httpsPort', 'port'],
  '--request-log': ['requestLog', String],
  '--state': ['stateFile', String],
  '--client-id': ['clientId', String],
  '--access-ttl': ['accessTtl', 'positive'],
  '--refresh-token': ['refreshToken', String],
  '--keepalive-ms': ['keepAliveMs', 'positive'],
};

function convert(kind, flag, text) {
  if (kind === String) {
    if (text === '') throw new UsageError(`${flag} needs a value\n${usage}`);
    return text;
  }
  if (!/^\d+$/.test(text)) throw new UsageError(`${flag} needs a whole number, got ${JSON.stringify(text)}\n${usage}`);
  const n = Number(text);
  if (kind === 'port' && n > 65535) throw new UsageError(`${flag} must be a port number (0 picks a free one)\n${usage}`);
  if (kind === 'positive' && n < 1) throw new UsageError(`${flag} must be at least 1\n${usage}`);
  return n;
}

/** Reads argv (without node and script) into startStandin options. */
export function parseCliOptions(argv) {
  const options = {};
  for (let i = 0; i < argv.length; i++) {
    let flag = argv[i];
    let value;
    const eq = flag.indexOf('=');
    if (flag.startsWith('--') && eq > 0) {
      value = flag.slice(eq + 1);
      flag = flag.slice(0, eq);
    }
    if (flag === '--demo' && value === undefined) {
      options.demo = true;
      continue;
    }
    if (flag === '--help' || flag === '-h') throw new UsageError(usage);
    const known = valued[flag];
    if (!known) throw new UsageError(`unknown option ${flag}\n${usage}`);
    if (value === undefined) {
      if (i + 1 >= argv.length) throw new UsageError(`${flag} needs a value\n${usage}`);
      value = argv[++i];
    }
    options[known[0]] = convert(known[1], flag, value);
  }
  return options;
}
