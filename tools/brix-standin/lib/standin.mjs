// Assembles the stand-in: its state, the seed it starts from, and the http
// and https listeners on the loopback interface.
import http from 'node:http';
import https from 'node:https';
import { readFileSync } from 'node:fs';
import { dispatch } from './dispatcher.mjs';
import { controlRoute, controlPrefix } from './control-routes.mjs';
import { TokenStore, defaultScope } from './tokens.mjs';
import { TimerState } from './timer-state.mjs';
import { Catalog } from './catalog.mjs';
import { WorklogStore } from './worklog-store.mjs';
import { SubmissionDesk } from './submissions.mjs';
import { EventHub } from './event-hub.mjs';
import { FaultRules } from './fault-rules.mjs';
import { RequestLog } from './request-log.mjs';
import { RawStreams } from './raw-routes.mjs';
import { UpdateReleases } from './update-releases.mjs';
import { baseSeed, demoSeed } from './seed-data.mjs';
import { defaultTimeZone, localDate } from './local-days.mjs';
import { readTimerSeed, readUser, readWorkOverview, readWorklogItem, readTaskNode, readRequirement } from './records.mjs';
import { ProblemError } from './problems.mjs';
import { createTestCa } from './test-ca.mjs';

export const defaults = {
  host: '127.0.0.1',
  port: 0,
  httpsPort: 0,
  https: true,
  demo: false,
  requestLog: null,
  stateFile: null,
  state: null,
  clientId: 'chronodeck-desktop',
  accessTtl: 3600,
  refreshToken: null,
  keepAliveMs: 20_000,
};

export function isLoopbackHost(host) {
  return host === '::1' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}

function origin(scheme, host, port) {
  return `${scheme}://${host.includes(':') ? `[${host}]` : host}:${port}`;
}

function listen(server, host, port) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

function stopServer(server) {
  return new Promise((resolve) => {
    server.closeAllConnections();
    server.close(() => resolve());
  });
}

// Problems thrown while reading a seed come out as plain errors at start.
function readSeedPart(fn, source) {
  try {
    return fn();
  } catch (e) {
    if (e instanceof ProblemError) throw new Error(`${source}: ${JSON.parse(e.response.body).detail}`);
    throw e;
  }
}

function loadStateFile(file) {
  let text;
  try {
    text = readFileSync(file, 'utf8');
  } catch (e) {
    throw new Error(`state file ${file}: ${e.message}`);
  }
  try {
    return JSON.parse(text);
  } catch (e) {
    throw new Error(`state file ${file}: not JSON: ${e.message}`);
  }
}

/** Starts the stand-in with the given options (see defaults); resolves once it listens. */
export async function createStandin(given = {}) {
  const options = { ...defaults, ...given };
  if (!isLoopbackHost(options.host)) throw new Error(`host ${options.host} is not a loopback address; the stand-in listens on loopback only`);
  if (!Number.isInteger(options.accessTtl) || options.accessTtl < 1) throw new Error('accessTtl must be a whole number of seconds, at least 1');
  if (typeof options.clientId !== 'string' || options.clientId === '') throw new Error('clientId must not be empty');

  const ctx = {
    options,
    clockOffsetMs: 0,
    now: () => Date.now() + ctx.clockOffsetMs,
    tokens: new TokenStore({ accessTtlSeconds: options.accessTtl }),
    catalog: new Catalog(),
    worklogs: new WorklogStore(),
    submissions: new SubmissionDesk(),
    events: new EventHub({ keepAliveMs: options.keepAliveMs }),
    faults: new FaultRules(),
    log: new RequestLog(options.requestLog),
    rawStreams: new RawStreams(),
    releases: new UpdateReleases(),
    presence: new Map(),
    authorizeScripts: [],
    user: null,
    work: null,
  };
  ctx.timer = new TimerState(() => ctx.now());

  ctx.takeAuthorizeScript = () => {
    const script = ctx.authorizeScripts[0];
    if (!script) return null;
    if (--script.remaining === 0) ctx.authorizeScripts.shift();
    return script;
  };
  ctx.announceTimer = (snapshot) => ctx.events.broadcast('timer', snapshot, 'timer');
  ctx.announceWorklogs = () => ctx.events.broadcast('worklogs.changed', {}, 'worklogs');
  ctx.setTimer = (value) => {
    const seed = readTimerSeed(value, (id) => ctx.catalog.lookup(id));
    for (const item of seed.items) ctx.catalog.register(item);
    ctx.timer.load(seed);
  };

  const today = localDate(ctx.now(), defaultTimeZone);
  const seed = { ...(options.demo ? demoSeed(today) : baseSeed(today)) };
  const fileState = options.stateFile ? loadStateFile(options.stateFile) : options.state;
  const source = options.stateFile ? `state file ${options.stateFile}` : 'state';
  if (fileState !== null && fileState !== undefined) {
    if (typeof fileState !== 'object' || Array.isArray(fileState)) throw new Error(`${source}: must be a JSON object`);
    for (const key of ['user', 'work', 'timer', 'worklogs']) if (fileState[key] !== undefined) seed[key] = fileState[key];
  }

  ctx.loadSeed = () =>
    readSeedPart(() => {
      ctx.catalog.clear();
      for (const [i, t] of (seed.tasks ?? []).entries()) {
        ctx.catalog.register({ ...t, node: readTaskNode(t.node, `tasks[${i}].node`), requirement: readRequirement(t.requirement, `tasks[${i}].requirement`) });
      }
      ctx.user = readUser(seed.user);
      ctx.work = readWorkOverview(seed.work ?? { planAvailable: false });
      ctx.catalog.registerWork(ctx.work);
      const logs = (seed.worklogs ?? []).map((v, i) => readWorklogItem(v, `worklogs[${i}]`));
      for (const item of logs) ctx.catalog.register(item);
      ctx.worklogs.replace(logs);
      ctx.setTimer(seed.timer ?? {});
    }, source);
  const preseededRefresh = options.refreshToken ?? seed.refreshToken ?? null;
  ctx.seedTokens = () => {
    if (preseededRefresh) ctx.tokens.issueSession({ scope: defaultScope, clientId: options.clientId, refreshToken: preseededRefresh });
  };
  ctx.reset = ({ tokens }) => {
    ctx.faults.clear();
    ctx.log.clear();
    ctx.submissions.clear();
    ctx.rawStreams.clear();
    ctx.releases.clear();
    ctx.events.resetConfig();
    ctx.presence.clear();
    ctx.authorizeScripts = [];
    ctx.clockOffsetMs = 0;
    ctx.tokens.rotate = options.rotateRefreshTokens === true;
    ctx.loadSeed();
    if (tokens) {
      ctx.events.closeAll();
      ctx.tokens.clear();
      ctx.seedTokens();
    }
  };
  ctx.loadSeed();
  ctx.seedTokens();
  ctx.tokens.rotate = options.rotateRefreshTokens === true;

  const servers = [];
  let ca = null;
  const onRequest = (scheme, base) => (req, res) => {
    dispatch(ctx, req, res, scheme, base()).catch((e) => {
      process.stderr.write(`brix stand-in: ${e.stack ?? e}\n`);
      res.socket?.destroy();
    });
  };
  try {
    let httpUrl;
    const plain = http.createServer(onRequest('http', () => httpUrl));
    servers.push(plain);
    httpUrl = origin('http', options.host, await listen(plain, options.host, options.port));

    let httpsUrl = null;
    if (options.https) {
      ca = await createTestCa();
      const secure = https.createServer({ key: ca.key, cert: ca.cert }, onRequest('https', () => httpsUrl));
      servers.push(secure);
      httpsUrl = origin('https', options.host, await listen(secure, options.host, options.httpsPort));
    }
    return { ctx, url: httpUrl, httpsUrl, caFile: ca?.caFile ?? null, close };
  } catch (e) {
    await close();
    throw e;
  }

  async function close() {
    ctx.events.closeAll();
    await Promise.all(servers.map(stopServer));
    await ca?.remove();
  }
}

/** Runs a control-API call in process, exactly as over HTTP; throws on an error answer. */
export function callControl(standin, method, name, body) {
  const r = {
    method,
    path: `${controlPrefix}${name}`,
    query: new URLSearchParams(),
    body: Buffer.from(body === undefined ? '' : JSON.stringify(body)),
    headers: {},
    baseUrl: standin.url,
  };
  let answer;
  try {
    answer = controlRoute(standin.ctx, r);
  } catch (e) {
    if (!(e instanceof ProblemError)) throw e;
    answer = e.response;
  }
  if (!answer) throw new Error(`no control resource ${name}`);
  const parsed = answer.body ? JSON.parse(answer.body) : null;
  if (answer.status >= 400) throw new Error(`${method} ${name}: ${parsed?.detail ?? answer.status}`);
  return parsed;
}
