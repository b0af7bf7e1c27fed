// Authorization codes, access tokens and refresh tokens of the stand-in's one
// user. Token lifetimes run on the real clock, never on the shifted server
// clock, so a clock-offset test cannot expire a session by accident.
import { randomBytes } from 'node:crypto';

export const defaultScope = 'worklogs:read timer:write';
const codeTtlMs = 120_000;

function randomToken(prefix) {
  return `${prefix}_${randomBytes(32).toString('base64url')}`;
}

export function scopeSet(scope) {
  return new Set(String(scope ?? '').split(' ').filter(Boolean));
}

export class TokenStore {
  constructor({ accessTtlSeconds }) {
    this.accessTtlSeconds = accessTtlSeconds;
    this.codes = new Map();
    this.access = new Map();
    this.refresh = new Map();
    // With rotation every refresh grant spends its refresh token and answers a new one.
    this.rotate = false;
  }

  /** The refresh token a refresh grant answers with: the same one, or its successor when rotating. */
  successorOf(refresh) {
    if (!this.rotate) return refresh;
    refresh.revoked = true;
    const next = { token: randomToken('rt'), scope: refresh.scope, clientId: refresh.clientId, revoked: false };
    this.refresh.set(next.token, next);
    return next;
  }

  issueCode({ clientId, redirectUri, codeChallenge, scope }) {
    const code = randomToken('code');
    this.codes.set(code, { clientId, redirectUri, codeChallenge, scope, expiresAt: Date.now() + codeTtlMs });
    return code;
  }

  /** Takes a code out of the store: a code can be redeemed once, valid or not. */
  takeCode(code) {
    const record = this.codes.get(code);
    if (!record) return null;
    this.codes.delete(code);
    return record.expiresAt > Date.now() ? record : null;
  }

  /** A new refresh token (or the given one, for a pre-seeded session) with its first access token. */
  issueSession({ scope, clientId, refreshToken }) {
    const refresh = { token: refreshToken ?? randomToken('rt'), scope, clientId, revoked: false };
    this.refresh.set(refresh.token, refresh);
    return { refresh, access: this.issueAccess(refresh) };
  }

  issueAccess(refresh) {
    const access = {
      token: randomToken('at'),
      scope: refresh.scope,
      refreshToken: refresh.token,
      expiresAt: Date.now() + this.accessTtlSeconds * 1000,
      revoked: false,
    };
    this.access.set(access.token, access);
    return access;
  }

  liveRefresh(token, clientId) {
    const record = this.refresh.get(token);
    if (!record || record.revoked || record.clientId !== clientId) return null;
    return record;
  }

  /** @returns {{access: object} | {error: 'invalid' | 'expired'}} */
  checkAccess(token) {
    const record = this.access.get(token);
    if (!record || record.revoked) return { error: 'invalid' };
    if (record.expiresAt <= Date.now()) return { error: 'expired' };
    return { access: record };
  }

  /** Revokes a refresh token with every access token made from it, or one access token. */
  revoke(token) {
    const refresh = this.refresh.get(token);
    if (refresh) {
      refresh.revoked = true;
      for (const a of this.access.values()) if (a.refreshToken === token) a.revoked = true;
      return true;
    }
    const access = this.access.get(token);
    if (access) access.revoked = true;
    return Boolean(access);
  }

  /** Makes the given access token, or every one, expired now. @returns the records hit */
  expireAccess(token) {
    const hit = [];
    for (const a of this.access.values()) {
      if (token !== undefined && a.token !== token) continue;
      if (a.expiresAt > Date.now()) a.expiresAt = Date.now();
      hit.push(a);
    }
    return hit;
  }

  revokeAllRefresh() {
    for (const r of this.refresh.values()) this.revoke(r.token);
  }

  clear() {
    this.codes.clear();
    this.access.clear();
    this.refresh.clear();
  }
}
