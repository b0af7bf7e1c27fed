import { test } from 'node:test';
import assert from 'node:assert/strict';
import { localMidnight, splitByLocalDay, shiftDate, isDateText } from '../lib/local-days.mjs';
import { distributeOverDays, takeEqually, wholeSecondsPerDay } from '../lib/allocation.mjs';
import { compareSemver, parseSemver } from '../lib/update-releases.mjs';

test('periods split at local midnight, also across a daylight-saving change', () => {
  const zone = 'Europe/Prague';
  const start = localMidnight('2026-03-28', zone) + 23 * 3600_000;
  const end = localMidnight('2026-03-30', zone) + 3600_000;
  assert.deepEqual(splitByLocalDay(start, end, zone), [
    { date: '2026-03-28', seconds: 3600 },
    { date: '2026-03-29', seconds: 23 * 3600 },
    { date: '2026-03-30', seconds: 3600 },
  ]);
  assert.deepEqual(splitByLocalDay(end, end, zone), []);
});

test('date texts are calendar dates', () => {
  assert.equal(shiftDate('2026-03-01', -1), '2026-02-28');
  assert.equal(shiftDate('2026-12-31', 1), '2027-01-01');
  for (const [text, valid] of [['2026-02-29', false], ['2028-02-29', true], ['2026-1-01', false], [20260101, false]]) {
    assert.equal(isDateText(text), valid, String(text));
  }
});

test('logged time spreads over weighted days under the daily cap, in whole seconds that add up', () => {
  const days = (...w) => w.map((weight, i) => ({ date: `2026-12-1${i}`, weight }));
  const cases = [
    [36000, days(1, 1), [18000, 18000]],
    [36000, days(9, 1), [28800, 7200]],
    [72000, days(1, 1), [36000, 36000]],
    [10, days(1, 1, 1), [4, 3, 3]],
  ];
  for (const [held, list, expected] of cases) {
    const whole = wholeSecondsPerDay(distributeOverDays(held, list), held);
    assert.deepEqual(whole.map((d) => d.seconds), expected, `${held} over ${list.map((d) => d.weight)}`);
  }
});

test('taking time from items never leaves a negative amount and reports what was missing', () => {
  const items = [{ seconds: 10 }, { seconds: 100 }];
  assert.equal(takeEqually(items, 50), 0);
  assert.deepEqual(items.map((i) => i.seconds), [0, 60]);
  assert.equal(takeEqually(items, 100), 40);
  assert.deepEqual(items.map((i) => i.seconds), [0, 0]);
});

test('semantic versions order releases after their pre-releases', () => {
  const ordered = ['1.0.0-alpha', '1.0.0-alpha.1', '1.0.0-beta.2', '1.0.0-beta.11', '1.0.0', '1.2.0', '1.10.0'];
  for (let i = 1; i < ordered.length; i++) {
    assert.ok(compareSemver(parseSemver(ordered[i - 1]), parseSemver(ordered[i])) < 0, `${ordered[i - 1]} < ${ordered[i]}`);
  }
  assert.equal(parseSemver('v1.0'), null);
});
