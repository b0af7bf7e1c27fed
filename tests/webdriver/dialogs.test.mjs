// The three dialog windows in the real program, one start shared by the flows
// of this file: each dialog opened from the panel, its texts and
// its submission as the brix stand-in records it, its window shown and hidden
// as the window manager sees it. A screenshot of each dialog is kept.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { By, Key } from 'selenium-webdriver';
import { startProgram, waitFor } from './harness.mjs';

let app;
before(async () => {
  app = await startProgram();
  // The owner window holds the timer once its live connection is open.
  await waitFor(() => app.standin.streams().length > 0, { timeoutMs: 20000, message: 'the live connection' });
});
after(() => app?.stop());

const titles = { send: 'Odeslat do worklogů', finish: 'Odeslat tento úkol', add: 'Přidat požadavek' };

const xIds = new Map();
/** The X window of a dialog window, found once by its title. */
function xId(label) {
  if (!xIds.has(label)) xIds.set(label, app.xWindows().find((w) => w.name === titles[label]).id);
  return xIds.get(label);
}

/** Whether the window manager shows the dialog window (xwininfo's map state). */
function viewable(label) {
  return /Map State: IsViewable/.test(execFileSync('xwininfo', ['-id', xId(label)], { encoding: 'utf8' }));
}

async function waitShown(label, shown = true) {
  await waitFor(() => viewable(label) === shown, { message: `${label} window ${shown ? 'shown' : 'hidden'}` });
}

/** Opens a dialog with the panel's button for it, and waits for the dialog in its shown window. */
async function open(label, button) {
  await app.invoke('panel', 'show_panel');
  // A real click focuses the window through the window manager first; the
  // driver's synthesized click on an unfocused window can get lost.
  await app.invoke('panel', 'plugin:window|set_focus', { label: 'panel' });
  // The panel grows and shrinks with the timer's rows: click only once it
  // shows the current timer and the button stays where it is.
  const rows = app.standin.timer().items.length;
  let last = null;
  await waitFor(
    async () => {
      const place = await app.run(
        'panel',
        `const b = document.querySelector(${JSON.stringify(button)});
         if (!b || !document.hasFocus() || document.querySelectorAll('[data-panel-row]').length !== ${rows}) return null;
         const r = b.getBoundingClientRect();
         return [r.x, r.y, r.width, r.height].join();`,
      );
      const steady = place !== null && place === last;
      last = place;
      return steady;
    },
    { message: `${button} steady in the focused panel`, intervalMs: 150 },
  );
  await (await element('panel', button)).click();
  await app.waitInPage(label, `return document.querySelector('[data-dialog=${label}]') && document.visibilityState === 'visible'`, {
    timeoutMs: 15000,
    message: `the ${label} dialog`,
  });
  await waitShown(label);
}

const text = (label, selector) => app.run(label, `return document.querySelector(${JSON.stringify(selector)})?.innerText ?? null`);

async function element(label, selector) {
  await app.switchTo(label);
  return app.driver.findElement(By.css(selector));
}

async function pressEscape(label) {
  await app.switchTo(label);
  await app.driver.actions().sendKeys(Key.ESCAPE).perform();
}

function submits(since = 0) {
  return app.standin.requests({ path: '/api/ext/v1/me/timer/submit', method: 'POST', since });
}
const lastSeq = () => app.standin.requests().at(-1)?.seq ?? 0;

test('send: a 400 keeps the dialog open with the server text; a double click sends one submission; the next opening is fresh', async () => {
  await open('send', '[data-panel=send]');
  const rows = await app.run('send', "return [...document.querySelectorAll('[data-row]')].map((r) => r.dataset.row)");
  assert.equal(rows.length, 3);
  const summary = await text('send', '[data-part=summary]');
  assert.match(summary, /^Odešle se \d+:\d\d:\d\d · 3 požadavků$/, summary);
  assert.match(await text('send', '[data-part=totals]'), /^k odeslání \d+:\d\d:\d\d\s+zahodí se 0:00\s*$/);
  await app.screenshot('send', 'dialog-send');

  const seq = lastSeq();
  app.standin.fail({ method: 'POST', path: '/api/ext/v1/me/timer/submit', status: 400, detail: 'Worklog za tento den je uzavřený.' });
  await (await element('send', '[data-action=send]')).click();
  await app.waitInPage('send', "return document.querySelector('[data-part=error]')?.innerText === 'Worklog za tento den je uzavřený.'");
  assert.equal(await app.run('send', "return document.querySelector('[data-action=send]').disabled"), false);
  assert.ok(viewable('send'));

  // Leave the second row out and type a note with blanks around it.
  await (await element('send', `[data-row="${rows[1]}"] [data-part=include]`)).click();
  await (await element('send', 'textarea')).sendKeys('  Oprava exportu  ');
  // Drag the first divider and send at once: the owner's held-back edits of
  // the drag must reach the server before the submission, never after it.
  await app.run(
    'send',
    `const divider = document.querySelector('[data-divider="0"]');
     const box = divider.getBoundingClientRect();
     const at = (dx) => ({ clientX: box.x + box.width / 2 + dx, clientY: box.y + box.height / 2, bubbles: true, button: 0 });
     divider.dispatchEvent(new MouseEvent('mousedown', at(0)));
     document.dispatchEvent(new MouseEvent('mousemove', at(40)));
     document.dispatchEvent(new MouseEvent('mouseup', at(40)));`,
  );
  await app.driver.actions().doubleClick(await element('send', '[data-action=send-finish]')).perform();
  await waitShown('send', false);
  // The submission closes what the drag sent: everything before it has arrived once it has.
  await waitFor(() => submits(seq).length >= 2, { message: 'the submission' });
  const order = app.standin
    .requests({ path: '/api/ext/v1/me/timer/*', method: 'POST', since: seq })
    .map((r) => (r.path.endsWith('/submit') ? 'submit' : JSON.parse(r.body).command));
  assert.deepEqual(order, ['submit', 'set_held', 'set_held', 'submit'], 'the refused submission, the drag, the submission');
  const sent = submits(seq);
  assert.equal(sent.length, 2, 'the refused attempt and one submission');
  const body = JSON.parse(sent[1].body);
  assert.deepEqual(Object.keys(body), ['timeZone', 'entries']);
  assert.deepEqual(body.entries.map((e) => Object.keys(e)), [
    ['itemId', 'seconds', 'finish', 'description'],
    ['itemId', 'seconds', 'finish', 'description'],
  ]);
  assert.deepEqual(
    body.entries.map((e) => [String(e.itemId), e.finish, e.description, Number.isInteger(e.seconds) && e.seconds > 0]),
    [rows[0], rows[2]].map((id) => [id, true, 'Oprava exportu', true]),
  );
  assert.match(sent[1].headers['idempotency-key'], /^[0-9a-f-]{36}$/);
  await waitFor(() => app.standin.timer().items.length === 1, { message: 'the two finished requests leave the timer' });

  // A fresh dialog: everything included again and no note.
  await open('send', '[data-panel=send]');
  await app.waitInPage('send', "return document.querySelectorAll('[data-row]').length === 1");
  // The owner's state after the submission has come round: the double click's second press sent nothing.
  assert.equal(submits(seq).length, 2, 'one submission after the refused one');
  assert.deepEqual(
    await app.run('send', "return [document.querySelector('textarea').value, document.querySelector('[data-part=include-all]').checked]"),
    ['', true],
  );
  await pressEscape('send');
  await waitShown('send', false);
});

test('day calendar: a burst of wheel steps sends one set_days; Escape hides the window with the calendar open', async () => {
  await open('send', '[data-panel=send]');
  const id = await app.run('send', "return document.querySelector('[data-row]').dataset.row");
  await (await element('send', `[data-row="${id}"] [data-part=days]`)).click();
  await app.waitInPage('send', "return document.querySelector('[data-dialog=calendar]') && getComputedStyle(document.querySelector('[data-dialog=send]').parentElement).display === 'none'");
  await app.screenshot('send', 'dialog-calendar');
  const [date, weight] = await app.run(
    'send',
    `const cell = document.querySelector('[data-active=true]');
     return [cell.dataset.date, ${JSON.stringify(app.standin.timer().items[0].days ?? [])}.find((d) => d.date === cell.dataset.date)?.weight ?? 1];`,
  );
  const seq = lastSeq();
  await app.run(
    'send',
    `const cell = document.querySelector('[data-date="${date}"]');
     for (let i = 0; i < 5; i++) cell.dispatchEvent(new WheelEvent('wheel', { deltaY: -100, bubbles: true, cancelable: true }));`,
  );
  const [command] = await waitFor(
    () => {
      const seen = app.standin.requests({ path: '/api/ext/v1/me/timer/commands', since: seq });
      return seen.length ? seen : null;
    },
    { message: 'set_days at the stand-in' },
  );
  const body = JSON.parse(command.body);
  assert.equal(body.command, 'set_days');
  assert.equal(String(body.itemId), id);
  assert.equal(body.days.find((d) => d.date === date).weight, weight + 1.25);
  // Give the quiet period time to pass once more: the burst was one command.
  // Nothing marks the end of a quiet period in which nothing is sent.
  const quietPeriodOnceMore = 600;
  await new Promise((resolve) => setTimeout(resolve, quietPeriodOnceMore));
  assert.equal(app.standin.requests({ path: '/api/ext/v1/me/timer/commands', since: seq }).length, 1);

  await pressEscape('send');
  await waitShown('send', false);
  await open('send', '[data-panel=send]');
  assert.equal(await app.run('send', "return document.querySelector('[data-dialog=calendar]')"), null);
  await pressEscape('send');
  await waitShown('send', false);
});

test('finish: a double click on "Odeslat" sends one keep-remainder entry; the window manager\'s close hides the window like Escape', async () => {
  const item = app.standin.timer().items[0];
  const id = String(item.id);
  await open('finish', `[data-panel-row="${id}"] [data-row-finish]`);
  assert.equal(await text('finish', '[data-part=project]'), item.requirement.projectName ?? '');
  assert.equal(await text('finish', '[data-part=percent]'), '100%');
  assert.equal(await text('finish', '[data-action=main]'), 'Odeslat a ukončit');
  await app.screenshot('finish', 'dialog-finish');

  const seq = lastSeq();
  await app.driver.actions().doubleClick(await element('finish', '[data-action=send]')).perform();
  await waitShown('finish', false);
  const sent = submits(seq);
  assert.equal(sent.length, 1);
  const entries = JSON.parse(sent[0].body).entries;
  assert.deepEqual(entries.map((e) => Object.keys(e)), [['itemId', 'seconds', 'keepRemainder']]);
  assert.equal(String(entries[0].itemId), id);
  assert.equal(entries[0].keepRemainder, true);

  // The window manager's close (Alt+F4 through openbox) hides the window and ends
  // the dialog, so the same row opens again.
  await open('finish', `[data-panel-row="${id}"] [data-row-finish]`);
  execFileSync('xdotool', ['windowactivate', '--sync', xId('finish'), 'key', '--clearmodifiers', 'alt+F4']);
  await waitShown('finish', false);
  await open('finish', `[data-panel-row="${id}"] [data-row-finish]`);
  assert.match(await text('finish', '[data-part=unlogged]'), /^nezalog\. 0:0\d$/, 'all but a few new seconds were sent');
  await pressEscape('finish');
  await waitShown('finish', false);
});

function task(id, project, name, taskName = null, priority = null) {
  return {
    node: { id, key: `T${id}`, name: taskName, url: `https://brix.example/task/T${id}` },
    requirement: { projectName: project, name },
    solved: false,
    priority: priority ? { name: priority } : null,
  };
}

function localDate(daysFromToday) {
  const d = new Date();
  d.setDate(d.getDate() + daysFromToday);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

test('add: plan and helpdesk lists, a start of an unknown number, a pasted number, one start per double click, Escape hides', async () => {
  app.standin.setWork({
    planAvailable: true,
    plan: [
      { date: localDate(-2), hours: 1.5, task: task(7101, 'Sklad', 'Inventura') },
      { date: localDate(-1), hours: 0.25, task: task(7102, 'Sklad', 'Příjemka') },
      { date: localDate(3), hours: 2, task: task(7103, 'Web', 'Košík') },
    ],
    helpdesk: [task(7201, 'Podpora', 'Tiskárna', null, 'Vysoká'), task(7202, 'Podpora', 'Heslo')],
  });
  await open('add', '[data-panel=add]');
  await app.waitInPage('add', "return document.querySelectorAll('[data-task]').length === 5");
  assert.deepEqual(
    await app.run('add', "return [...document.querySelectorAll('[data-plan-date]')].map((g) => g.dataset.mark)"),
    ['other', 'edge', 'edge'],
  );
  assert.match(await text('add', '[data-task=T7101]'), /≈1,5h/);
  assert.match(await text('add', '[data-task=T7201]'), /VYSOKÁ/);
  await app.screenshot('add', 'dialog-add');

  // An unknown number: the server's 404 becomes the dialog's text.
  let seq = lastSeq();
  await (await element('add', '[data-part=number]')).sendKeys('T999999', Key.ENTER);
  await app.waitInPage('add', "return document.querySelector('[data-part=error]')?.innerText === 'Úkol T999999 v brixu není, nebo k němu nemáš přístup.'");
  const [refused] = app.standin.requests({ path: '/api/ext/v1/me/timer/commands', since: seq });
  assert.deepEqual(Object.keys(JSON.parse(refused.body)), ['command', 'nodeId', 'solo', 'timeZone']);

  // A double click on a helpdesk task's start sends one start; the task leaves the list.
  seq = lastSeq();
  await app.driver.actions().doubleClick(await element('add', '[data-task=T7202] [data-part=main]')).perform();
  await app.waitInPage('add', "return !document.querySelector('[data-task=T7202]')");
  const starts = app.standin.requests({ path: '/api/ext/v1/me/timer/commands', since: seq }).map((r) => JSON.parse(r.body));
  assert.deepEqual(starts.map((b) => [b.command, b.nodeId, b.solo]), [['start', 7202, false]]);
  assert.ok(viewable('add'), 'a start from the lists keeps the dialog open');

  // Pasting a whole text leaves only the number; Enter starts it and closes the window.
  await app.run(
    'add',
    `const field = document.querySelector('[data-part=number]');
     field.focus();
     const data = new DataTransfer();
     data.setData('text/plain', 'viz https://brix.example/task/T7103, díky');
     field.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
  );
  await app.waitInPage('add', "return document.querySelector('[data-part=number]').value === 'T7103'");
  seq = lastSeq();
  await (await element('add', '[data-part=number]')).sendKeys(Key.ENTER);
  await waitShown('add', false);
  const [start] = app.standin.requests({ path: '/api/ext/v1/me/timer/commands', since: seq }).map((r) => JSON.parse(r.body));
  assert.deepEqual([start.command, start.nodeId, start.solo], ['start', 7103, false]);

  // Started plan tasks stay listed with their pause control; Escape hides the window.
  await open('add', '[data-panel=add]');
  await app.waitInPage('add', "return document.querySelector('[data-task=T7103] [data-action=pause]')");
  assert.equal(await app.run('add', "return document.querySelector('[data-part=number]').value"), '');
  await pressEscape('add');
  await waitShown('add', false);
});
