// What the stand-in holds at start: the user, the tasks of the plan and the
// helpdesk, and in demo mode a running timer with two months of work logs.
import { shiftDate, weekday } from './local-days.mjs';

export const demoRefreshToken = 'demo-refresh-token-chronodeck';

const taskBase = 'https://brix.example.test/t/';

function task(id, name, project, requirement, extra = {}) {
  return {
    node: { id, key: `T${id}`, name, url: `${taskBase}T${id}` },
    requirement: { projectName: project, name: requirement },
    solved: false,
    priority: null,
    ...extra,
  };
}

const planTasks = [
  task(4821, 'Export faktur do CSV', 'E-shop Lipka', 'Účetní exporty'),
  task(4790, 'Oprava přihlašování přes SSO', 'Intranet Quorvex', 'Přihlašování zaměstnanců'),
  task(4702, 'Revize kódu platební brány', 'E-shop Lipka', 'Platební brána'),
  task(4655, 'Návrh obrazovky jízdenek', 'Mobilní aplikace Vlakem', 'Nákup jízdenek'),
  task(4610, 'Notifikace o zpoždění', 'Mobilní aplikace Vlakem', 'Push notifikace'),
  task(4588, null, 'Interní', 'Týdenní porada'),
  task(4571, 'Aktualizace závislostí', 'Interní', 'Údržba serverů'),
  task(4533, 'Vyhledávání v dokumentech', 'Intranet Quorvex', 'Dokumentový portál'),
  task(4502, 'Migrace databáze na PostgreSQL 16', 'Interní', 'Údržba serverů'),
  task(4477, 'Slevové kupony', 'E-shop Lipka', 'Marketingové akce'),
  task(4450, 'Oprava exportu docházky', 'Intranet Quorvex', 'Docházkový systém'),
  task(4431, 'Offline režim jízdenek', 'Mobilní aplikace Vlakem', 'Nákup jízdenek'),
];

const helpdeskTasks = [
  task(4860, 'Nejde tisk štítků', 'Podpora zákazníků', 'Tisk přepravních štítků', { priority: { name: 'Vysoká' } }),
  task(4857, 'Chyba 500 při odeslání objednávky', 'E-shop Lipka', 'Objednávky', { priority: { name: 'Kritická' } }),
  task(4849, 'Reset hesla pro pobočku Brno', 'Intranet Quorvex', 'Správa účtů', { priority: { name: 'Normální' } }),
  task(4839, 'Pomalé načítání reportů', null, 'Reporty vedení', { solved: true }),
];

const byId = new Map([...planTasks, ...helpdeskTasks].map((t) => [t.node.id, t]));

const descriptions = [
  'Analýza požadavku',
  'Implementace',
  'Oprava chyb po code review',
  'Testování',
  'Konzultace se zákazníkem',
  'Dokumentace',
  'Nasazení na test',
  null,
  null,
];

export const defaultUser = { id: 1042, name: 'Jana Nováková', email: 'jana.novakova@example.test' };

function nextWorkdays(today, count) {
  const out = [];
  for (let d = today; out.length < count; d = shiftDate(d, 1)) {
    if (weekday(d) !== 0 && weekday(d) !== 6) out.push(d);
  }
  return out;
}

/** User, tasks and work overview: what every start holds. */
export function baseSeed(today) {
  const days = nextWorkdays(today, 5);
  const plan = planTasks.slice(0, 10).map((t, i) => ({ date: days[i % days.length], hours: [2, 1.5, 4, 3, 0.5][i % 5], task: t }));
  return {
    user: { ...defaultUser },
    tasks: [...planTasks, ...helpdeskTasks],
    work: { planAvailable: true, plan, helpdesk: helpdeskTasks },
  };
}

// A small deterministic generator, so every demo run shows the same history.
function generator(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export const demoWorklogCount = 600;

function demoWorklogs(today) {
  const random = generator(20261214);
  const days = [];
  for (let back = 60; back >= 1; back--) {
    const d = shiftDate(today, -back);
    if (weekday(d) !== 0 && weekday(d) !== 6) days.push(d);
  }
  const perDay = Math.ceil(demoWorklogCount / days.length);
  const items = [];
  for (const date of days) {
    for (let i = 0; i < perDay && items.length < demoWorklogCount; i++) {
      const t = planTasks[Math.floor(random() * planTasks.length)];
      items.push({
        date,
        seconds: 300 * (1 + Math.floor(random() * 8)),
        description: descriptions[Math.floor(random() * descriptions.length)],
        node: t.node,
        requirement: t.requirement,
      });
    }
  }
  return items;
}

/** The demo's running timer and history on top of the base seed. */
export function demoSeed(today) {
  const timer = {
    paused: false,
    items: [
      { id: 101, status: 'active', seconds: 6720, loggedSeconds: 5400, days: null, ...pick(4821) },
      {
        id: 102,
        status: 'active',
        seconds: 2100,
        loggedSeconds: 0,
        days: [
          { date: shiftDate(today, -1), weight: 1 },
          { date: today, weight: 1 },
        ],
        ...pick(4790),
      },
      { id: 103, status: 'paused', seconds: 4210, loggedSeconds: 3600, days: null, ...pick(4702) },
    ],
  };
  return { ...baseSeed(today), timer, worklogs: demoWorklogs(today), refreshToken: demoRefreshToken };
}

function pick(id) {
  const t = byId.get(id);
  return { node: t.node, requirement: t.requirement, solved: t.solved };
}
