// In-process use of the brix stand-in, for Node and Vitest tests:
//   const brix = await startStandin({ demo: true });
//   ... point the client at brix.url ...
//   await brix.close();
import { callControl, createStandin } from './lib/standin.mjs';
import { demoRefreshToken } from './lib/seed-data.mjs';

export { demoRefreshToken };
export { releaseComment, signRelease } from './lib/release-signing.mjs';

/**
 * Starts a stand-in on 127.0.0.1. Options (all optional): host, port, httpsPort,
 * https (false skips the TLS listener and its CA), demo, requestLog (file),
 * stateFile or state (object), clientId, accessTtl (seconds), refreshToken
 * (pre-seeded), keepAliveMs, rotateRefreshTokens (each refresh grant answers a new
 * refresh token; also the state `reset` returns to). Every method but close() runs synchronously and
 * behaves exactly as the control API call of the same meaning.
 */
export async function startStandin(options = {}) {
  const standin = await createStandin(options);
  const { ctx } = standin;
  const control = (method, name, body) => callControl(standin, method, name, body);
  return {
    url: standin.url,
    httpsUrl: standin.httpsUrl,
    caFile: standin.caFile,
    clientId: ctx.options.clientId,
    /** Logged requests; filter {path (trailing "*" = prefix), method, since (sequence number)}. */
    requests: (filter = {}) => ctx.log.list(filter),
    clearRequests: () => ctx.log.clear(),
    pushEvent: (event, data) => control('POST', 'events', { event, data }).delivered,
    pushRaw: (text) => control('POST', 'events', { raw: text }).delivered,
    floodEvents: (count, event, data) =>
      control('POST', 'events/flood', { count, ...(Array.isArray(event) ? { events: event } : { event }), data }).delivered,
    streams: () => control('GET', 'streams'),
    closeStreams: () => control('POST', 'streams/close').closed,
    configureStreams: (config) => control('POST', 'stream-config', config),
    timer: () => control('GET', 'timer'),
    setTimer: (state, { notify = true } = {}) => control('POST', 'timer', { ...state, notify }),
    setWork: (overview) => control('POST', 'work', overview),
    setWorklogs: (items, { append = false, notify = true } = {}) => control('POST', 'worklogs', { items, append, notify }),
    setUser: (user) => control('POST', 'user', user),
    fail: (rule) => control('POST', 'fail', rule).id,
    clearFailures: () => control('DELETE', 'fail'),
    issueTokens: (scope) => control('POST', 'tokens', scope === undefined ? {} : { scope }),
    expireTokens: (token, { reauth = true } = {}) => control('POST', 'tokens/expire', { token, reauth }),
    rotateRefreshTokens: (rotate = true) => control('POST', 'tokens/config', { rotate }),
    revokeTokens: () => control('POST', 'tokens/revoke'),
    scriptAuthorize: (script) => control('POST', 'authorize', script),
    setClockOffset: (offsetMs) => control('POST', 'clock', { offsetMs }),
    registerRawStream: (stream) => control('POST', 'raw-stream', stream),
    registerUpdate: (release) => control('POST', 'update', release),
    presence: () => control('GET', 'presence'),
    reset: ({ tokens = false } = {}) => control('POST', 'reset', { tokens }),
    close: () => standin.close(),
  };
}
