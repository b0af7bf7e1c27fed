// The timer commands of POST /me/timer/commands, applied to the TimerState.
import { badRequest, conflict, fail, notFoundItem } from './problems.mjs';
import { readBoolean, readDayWeights, readNumber, readTimeZone } from './records.mjs';

function itemOf(timer, body) {
  const itemId = readNumber(body.itemId, 'itemId', { integer: true });
  const item = timer.findItem(itemId);
  if (!item) fail(notFoundItem(`item ${itemId} is not on the timer`));
  return item;
}

// The key is left out (or null) when the whole amount the server holds is meant.
function optionalSeconds(body) {
  if (body.seconds === undefined || body.seconds === null) return null;
  return readNumber(body.seconds, 'seconds', { min: 0, integer: true });
}

function requireActive(timer, amount) {
  if (amount > 0 && timer.activeItems().length === 0) fail(conflict('no active item to add the time to'));
}

const commands = {
  start(timer, body, { catalog }) {
    const nodeId = readNumber(body.nodeId, 'nodeId', { min: 1, integer: true });
    const solo = readBoolean(body.solo, 'solo');
    const task = catalog.lookup(nodeId);
    if (!task) fail(notFoundItem(`task T${nodeId} does not exist or is not accessible`));
    timer.change(() => {
      let item = timer.items.find((i) => i.node.id === nodeId);
      if (!item) {
        item = timer.addItem({
          status: 'active',
          seconds: 0,
          loggedSeconds: 0,
          days: null,
          node: { ...task.node },
          requirement: { ...task.requirement },
          solved: task.solved,
        });
      }
      item.status = 'active';
      if (solo) for (const other of timer.items) if (other !== item && other.status === 'active') other.status = 'paused';
      timer.paused = false;
    });
  },
  pause_all(timer) {
    timer.change(() => {
      timer.paused = true;
    });
  },
  resume_all(timer) {
    timer.change(() => {
      timer.paused = false;
    });
  },
  pause_item(timer, body) {
    const item = itemOf(timer, body);
    timer.change(() => {
      item.status = 'paused';
    });
  },
  resume_item(timer, body) {
    const item = itemOf(timer, body);
    timer.change(() => {
      item.status = 'active';
    });
  },
  set_held(timer, body) {
    const item = itemOf(timer, body);
    const seconds = readNumber(body.seconds, 'seconds', { min: 0 });
    timer.change(() => {
      item.seconds = seconds;
    });
  },
  set_share(timer, body) {
    const item = itemOf(timer, body);
    const share = readNumber(body.share, 'share', { min: 0, max: 1 });
    timer.change(() => timer.setShare(item, share));
  },
  set_days(timer, body) {
    const item = itemOf(timer, body);
    const days = readDayWeights(body.days, 'days');
    if (days.length === 0) fail(badRequest('days: an item keeps at least one day'));
    timer.change(() => {
      item.days = days;
    });
  },
  resolve_idle(timer, body) {
    const subtract = readBoolean(body.subtract, 'subtract');
    const seconds = optionalSeconds(body);
    timer.change(() => timer.resolveIdle(subtract, seconds ?? timer.idleTotal()));
  },
  resolve_away(timer, body) {
    const add = readBoolean(body.add, 'add');
    const seconds = optionalSeconds(body);
    timer.change(() => {
      const amount = seconds ?? timer.awayTotal();
      if (add) requireActive(timer, amount);
      timer.resolveAway(add, amount);
    });
  },
  resolve_pause(timer, body) {
    const add = readBoolean(body.add, 'add');
    const seconds = optionalSeconds(body);
    timer.change((now) => {
      const amount = seconds ?? timer.pauseTotal(now);
      if (add) requireActive(timer, amount);
      timer.resolvePause(add, amount, now);
    });
  },
  remove(timer, body) {
    const item = itemOf(timer, body);
    timer.change(() => timer.removeItem(item));
  },
};

/** Validates and applies one TimerCommand body; throws a problem when it is refused. */
export function applyTimerCommand(timer, body, deps) {
  if (typeof body.command !== 'string' || !Object.hasOwn(commands, body.command)) {
    fail(badRequest(`command: unknown command ${JSON.stringify(body.command)}`));
  }
  timer.timeZone = readTimeZone(body.timeZone, 'timeZone');
  commands[body.command](timer, body, deps);
}
