// Readers for the records that tests and state files hand the stand-in
// (timer, work overview, work logs, user). Each checks the shape brix uses and
// answers a clean copy, or throws a 400 problem naming the bad field.
import { badRequest, fail } from './problems.mjs';
import { isDateText, isValidTimeZone } from './local-days.mjs';

function bad(path, what) {
  fail(badRequest(`${path}: ${what}`));
}

export function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

export function readObject(v, path) {
  if (!isPlainObject(v)) bad(path, 'must be an object');
  return v;
}

export function readList(v, path) {
  if (!Array.isArray(v)) bad(path, 'must be a list');
  return v;
}

export function readText(v, path, { nullable = false, maxLength = 100_000 } = {}) {
  if (nullable && (v === null || v === undefined)) return null;
  if (typeof v !== 'string') bad(path, nullable ? 'must be text or null' : 'must be text');
  if (v.length > maxLength) bad(path, `longer than ${maxLength} characters`);
  return v;
}

export function readNumber(v, path, { min = -Infinity, max = Infinity, integer = false } = {}) {
  if (typeof v !== 'number' || !Number.isFinite(v)) bad(path, 'must be a finite number');
  if (integer && !Number.isInteger(v)) bad(path, 'must be a whole number');
  if (v < min || v > max) bad(path, `must lie between ${min} and ${max}`);
  return v;
}

export function readBoolean(v, path) {
  if (typeof v !== 'boolean') bad(path, 'must be true or false');
  return v;
}

export function readDate(v, path) {
  if (!isDateText(v)) bad(path, 'must be a date YYYY-MM-DD');
  return v;
}

export function readTimeZone(v, path) {
  if (!isValidTimeZone(v)) bad(path, 'must be an IANA time-zone name');
  return v;
}

export function readTaskNode(v, path) {
  readObject(v, path);
  const key = readText(v.key, `${path}.key`);
  if (!/^T\d+$/.test(key)) bad(`${path}.key`, 'must be "T" followed by digits');
  return {
    id: readNumber(v.id, `${path}.id`, { min: 1, integer: true }),
    key,
    name: readText(v.name, `${path}.name`, { nullable: true }),
    url: readText(v.url, `${path}.url`),
  };
}

export function readRequirement(v, path) {
  readObject(v, path);
  return {
    projectName: readText(v.projectName, `${path}.projectName`, { nullable: true }),
    name: readText(v.name, `${path}.name`),
  };
}

export function readWorkItem(v, path) {
  readObject(v, path);
  let priority = null;
  if (v.priority !== null && v.priority !== undefined) {
    readObject(v.priority, `${path}.priority`);
    priority = { name: readText(v.priority.name, `${path}.priority.name`) };
  }
  return {
    node: readTaskNode(v.node, `${path}.node`),
    requirement: readRequirement(v.requirement, `${path}.requirement`),
    solved: v.solved === undefined ? false : readBoolean(v.solved, `${path}.solved`),
    priority,
  };
}

export function readWorkOverview(v, path = 'work') {
  readObject(v, path);
  return {
    planAvailable: v.planAvailable === undefined ? true : readBoolean(v.planAvailable, `${path}.planAvailable`),
    plan: readList(v.plan ?? [], `${path}.plan`).map((p, i) => {
      const at = `${path}.plan[${i}]`;
      readObject(p, at);
      return {
        date: readDate(p.date, `${at}.date`),
        hours: readNumber(p.hours, `${at}.hours`, { min: 0 }),
        task: readWorkItem(p.task, `${at}.task`),
      };
    }),
    helpdesk: readList(v.helpdesk ?? [], `${path}.helpdesk`).map((w, i) => readWorkItem(w, `${path}.helpdesk[${i}]`)),
  };
}

export function readDayWeights(v, path) {
  const list = readList(v, path);
  return list.map((d, i) => {
    readObject(d, `${path}[${i}]`);
    return {
      date: readDate(d.date, `${path}[${i}].date`),
      weight: readNumber(d.weight, `${path}[${i}].weight`, { min: Number.MIN_VALUE }),
    };
  });
}

function readDaySeconds(v, path) {
  if (v === null || v === undefined) return [];
  return readList(v, path).map((d, i) => {
    readObject(d, `${path}[${i}]`);
    return {
      date: readDate(d.date, `${path}[${i}].date`),
      seconds: readNumber(d.seconds, `${path}[${i}].seconds`, { min: 0 }),
    };
  });
}

/**
 * A timer seed: TimerSnapshot-like fields. An item gives either its `node` and
 * `requirement`, or only `nodeId` of a task that lookupTask knows.
 */
export function readTimerSeed(v, lookupTask, path = 'timer') {
  readObject(v, path);
  const ids = new Set();
  const items = readList(v.items ?? [], `${path}.items`).map((it, i) => {
    const at = `${path}.items[${i}]`;
    readObject(it, at);
    let task;
    if (it.node !== undefined) {
      task = {
        node: readTaskNode(it.node, `${at}.node`),
        requirement: readRequirement(it.requirement, `${at}.requirement`),
        solved: it.solved === undefined ? false : readBoolean(it.solved, `${at}.solved`),
      };
    } else {
      const nodeId = readNumber(it.nodeId, `${at}.nodeId`, { min: 1, integer: true });
      const known = lookupTask(nodeId);
      if (!known) bad(`${at}.nodeId`, `no task ${nodeId} is known; give node and requirement`);
      task = { node: known.node, requirement: known.requirement, solved: known.solved };
    }
    const id = it.id === undefined ? undefined : readNumber(it.id, `${at}.id`, { min: 1, integer: true });
    if (id !== undefined) {
      if (ids.has(id)) bad(`${at}.id`, 'repeats the id of an earlier item');
      ids.add(id);
    }
    const status = it.status === undefined ? 'active' : readText(it.status, `${at}.status`);
    return {
      id,
      status,
      seconds: it.seconds === undefined ? 0 : readNumber(it.seconds, `${at}.seconds`, { min: 0 }),
      loggedSeconds: it.loggedSeconds === undefined ? 0 : readNumber(it.loggedSeconds, `${at}.loggedSeconds`, { min: 0 }),
      days: it.days === undefined || it.days === null ? null : readDayWeights(it.days, `${at}.days`),
      ...task,
    };
  });
  let next = Math.max(100, ...ids) + 1;
  for (const item of items) if (item.id === undefined) item.id = next++;
  const optionalMs = (key) =>
    v[key] === undefined || v[key] === null ? null : readNumber(v[key], `${path}.${key}`, { min: 0 });
  return {
    items,
    paused: v.paused === undefined ? false : readBoolean(v.paused, `${path}.paused`),
    dayCapSeconds:
      v.dayCapSeconds === undefined ? undefined : v.dayCapSeconds === null ? null : readNumber(v.dayCapSeconds, `${path}.dayCapSeconds`, { min: 0 }),
    idle: readDaySeconds(v.idle, `${path}.idle`),
    away: readDaySeconds(v.away, `${path}.away`),
    pause: readDaySeconds(v.pause, `${path}.pause`),
    notMeasuringSinceEpochMs: optionalMs('notMeasuringSinceEpochMs'),
    awaySinceEpochMs: optionalMs('awaySinceEpochMs'),
  };
}

export function readWorklogItem(v, path) {
  readObject(v, path);
  return {
    date: readDate(v.date, `${path}.date`),
    seconds: readNumber(v.seconds, `${path}.seconds`, { min: 0 }),
    description: readText(v.description, `${path}.description`, { nullable: true }),
    node: readTaskNode(v.node, `${path}.node`),
    requirement: readRequirement(v.requirement, `${path}.requirement`),
  };
}

export function readUser(v, path = 'user') {
  readObject(v, path);
  if (typeof v.id !== 'number' && typeof v.id !== 'string') bad(`${path}.id`, 'must be a number or text');
  return {
    id: v.id,
    name: readText(v.name, `${path}.name`, { nullable: true }),
    email: readText(v.email, `${path}.email`, { nullable: true }),
  };
}
