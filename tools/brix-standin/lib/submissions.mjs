// Time submissions (POST /me/timer/submit): work logs written from timer
// items, made safe to retry by the Idempotency-Key header.
import { createHash } from 'node:crypto';
import { distributeOverDays, wholeSecondsPerDay } from './allocation.mjs';
import { localDate } from './local-days.mjs';
import { badRequest, fail, notFoundItem, problem, problemTypes } from './problems.mjs';
import { readBoolean, readList, readNumber, readObject, readText, readTimeZone } from './records.mjs';

function readEntries(body, timer) {
  const seen = new Set();
  return readList(body.entries, 'entries').map((e, i) => {
    const at = `entries[${i}]`;
    readObject(e, at);
    const itemId = readNumber(e.itemId, `${at}.itemId`, { integer: true });
    if (seen.has(itemId)) fail(badRequest(`${at}.itemId: item ${itemId} appears twice`));
    seen.add(itemId);
    const item = timer.findItem(itemId);
    if (!item) fail(notFoundItem(`item ${itemId} is not on the timer`));
    const seconds = readNumber(e.seconds, `${at}.seconds`, { min: 0 });
    const hasFinish = e.finish !== undefined;
    const hasKeep = e.keepRemainder !== undefined;
    if (hasFinish === hasKeep) fail(badRequest(`${at}: give either finish or keepRemainder`));
    if (hasKeep && e.keepRemainder !== true) fail(badRequest(`${at}.keepRemainder: must be true`));
    const finish = hasFinish ? readBoolean(e.finish, `${at}.finish`) : false;
    const description = e.description === undefined ? null : readText(e.description, `${at}.description`, { maxLength: 10_000 });
    return { item, seconds, finish, keepRemainder: hasKeep, description };
  });
}

/**
 * Logs each entry's seconds over the item's days; then a finished item leaves
 * the timer, a kept remainder stays, and otherwise what was not sent is dropped.
 * @returns {boolean} whether any work log was written
 */
function applyEntries(ctx, entries) {
  const { timer, worklogs } = ctx;
  let wrote = false;
  timer.change((now) => {
    for (const { item, seconds, finish, keepRemainder, description } of entries) {
      const logged = Math.round(seconds);
      const days = item.days && item.days.length > 0 ? item.days : [{ date: localDate(now, timer.timeZone), weight: 1 }];
      for (const { date, seconds: s } of wholeSecondsPerDay(distributeOverDays(logged, days), logged)) {
        worklogs.add({ date, seconds: s, description, node: item.node, requirement: item.requirement });
        wrote = true;
      }
      item.loggedSeconds += logged;
      if (finish) timer.removeItem(item);
      else if (keepRemainder) item.seconds = Math.max(0, item.seconds - seconds);
      else item.seconds = 0;
    }
  });
  return wrote;
}

export class SubmissionDesk {
  constructor() {
    this.keys = new Map();
  }

  clear() {
    this.keys.clear();
  }

  /**
   * Handles one submission. A key seen before with the same body gets the first
   * answer again without applying anything; while that first request is still
   * being answered, a repeat is told so.
   */
  submit(ctx, rawBody, body, key) {
    if (!key) fail(badRequest('Idempotency-Key header is required'));
    if (key.length > 255 || !/^[\x21-\x7e]+$/.test(key)) fail(badRequest('Idempotency-Key must be 1 to 255 visible ASCII characters'));
    const fingerprint = createHash('sha256').update(rawBody).digest('hex');
    const known = this.keys.get(key);
    if (known) {
      if (known.fingerprint !== fingerprint) {
        fail(problem({ status: 422, detail: 'Idempotency-Key was already used for a different request' }));
      }
      if (known.state === 'in-progress') {
        fail(problem({ type: problemTypes.idempotencyInProgress, detail: 'the first request with this key is still being processed' }));
      }
      return { ...known.response };
    }

    readObject(body, 'body');
    const timeZone = readTimeZone(body.timeZone, 'timeZone');
    const entries = readEntries(body, ctx.timer);
    ctx.timer.timeZone = timeZone;
    const wrote = applyEntries(ctx, entries);
    const snapshot = ctx.timer.snapshot();
    const response = {
      status: 200,
      headers: { 'Content-Type': 'application/json; charset=utf-8' },
      body: JSON.stringify({ timer: snapshot }),
    };
    const record = { fingerprint, state: 'in-progress', response };
    this.keys.set(key, record);
    ctx.announceTimer(snapshot);
    if (wrote) ctx.announceWorklogs();
    // The answer counts as given once the dispatcher sends it (or drops it on purpose).
    return {
      ...response,
      finalize: () => {
        record.state = 'done';
      },
    };
  }
}
