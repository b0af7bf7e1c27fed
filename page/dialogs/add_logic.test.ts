import { describe, expect, it } from 'vitest';
import type { PlanEntry, WorkItem, WorkOverview } from '../core/brix_api_types';
import type { RequestRow } from '../core/timer_types';
import {
  extractTaskNumber,
  formatPlanHours,
  nearestPlanDate,
  nodeIdOfTaskNumber,
  offeredLists,
  priorityColor,
  scrollTargetDate,
} from './add_logic';

describe('extractTaskNumber', () => {
  it.each([
    ['viz t12345, T9', 'T12345'],
    ['  4711 ', 'T4711'],
    ['ABT77x', 'T77'],
    ['https://brix.example/task/T123456', 'T123456'],
    ['t5', 'T5'],
    ['00042', 'T00042'],
    ['12a', null],
    ['T', null],
    ['abc', null],
    ['', null],
    ['12 34', null],
  ])('%j gives %j', (text, number) => {
    expect(extractTaskNumber(text)).toBe(number);
  });

  it('reads the digits as a decimal node id', () => {
    expect(nodeIdOfTaskNumber('T00042')).toBe(42);
    expect(nodeIdOfTaskNumber('T0800')).toBe(800);
  });
});

describe('formatPlanHours', () => {
  it.each([
    [1.5, '1,5h'],
    [2, '2h'],
    [0.25, '0,3h'],
    [1.45, '1,5h'],
    [1.04, '1h'],
    [7.96, '8h'],
    [12.3, '12,3h'],
  ])('%d hours are %s', (hours, text) => {
    expect(formatPlanHours(hours)).toBe(text);
  });
});

describe('priorityColor', () => {
  it.each([
    ['Kritická', '#e5484d'],
    ['Critical', '#e5484d'],
    ['HIGH', '#e8911b'],
    ['Vysoká', '#e8911b'],
    ['Střední', '#3b82c4'],
    ['normal', '#3b82c4'],
    ['Medium', '#3b82c4'],
    ['Nízká', '#6b9a4e'],
    ['nizka', '#6b9a4e'],
    ['Low', '#6b9a4e'],
    ['Blocker', '#6b7682'],
    ['', '#6b7682'],
  ])('%s is %s', (name, color) => {
    expect(priorityColor(name)).toBe(color);
  });
});

describe('nearestPlanDate', () => {
  const today = '2026-12-16';
  it.each([
    [[], null],
    [['2026-12-14', '2026-12-16', '2026-12-18'], '2026-12-16'],
    [['2026-12-14', '2026-12-15', '2026-12-19'], '2026-12-15'],
    [['2026-12-17', '2026-12-20'], '2026-12-17'],
    [['2026-11-01'], '2026-11-01'],
  ])('of %j is %j', (dates, nearest) => {
    expect(nearestPlanDate(dates, today)).toBe(nearest);
  });
});

function work(id: number, project: string, name: string, task: string | null = null, priority: string | null = null): WorkItem {
  return {
    node: { id, key: `T${id}`, name: task, url: `https://brix.test/T${id}` },
    requirement: { projectName: project, name },
    solved: false,
    priority: priority === null ? null : { name: priority },
  };
}

const plan = (date: string, hours: number, item: WorkItem): PlanEntry => ({ date, hours, task: item });

function row(tno: string, status: RequestRow['status']): RequestRow {
  return { id: tno.slice(1), tno, project: null, desc: '', task: '', held: 0, logged: 0, days: [], status, url: '', solved: false };
}

const overview: WorkOverview = {
  planAvailable: true,
  plan: [
    plan('2026-12-19', 2, work(5, 'Web', 'Úvodní stránka')),
    plan('2026-12-14', 1.5, work(1, 'Sklad', 'Inventura', 'Abc export')),
    plan('2026-12-15', 0, work(2, 'Sklad', 'Příjemka')),
    plan('2026-12-14', 0.25, work(3, 'Web', 'Košík')),
    plan('2026-12-19', -1, work(1, 'Sklad', 'Inventura', 'Abc export')),
    plan('2026-12-10', 3, work(4, 'Web', 'Patička')),
  ],
  helpdesk: [work(11, 'Podpora', 'Tiskárna', null, 'High'), work(12, 'Podpora', 'Heslo'), work(13, 'ABC s.r.o.', 'Faktura')],
};

describe('offeredLists', () => {
  const today = '2026-12-16';

  // The plan's hours as the server may send them; none may show as "Infinity", "NaN" or in exponent notation.
  it.each<[string, string, string | null]>([
    ['1e308', '1e308', '99999,9h'],
    ['a number that reads as infinite', '1e999', '99999,9h'],
    ['1e21', '1e21', '99999,9h'],
    ['just past the longest duration', '99999.96', '99999,9h'],
    ['-1e308', '-1e308', null],
    ['null', 'null', null],
    ['a text', '"mnoho"', null],
    ['a numeric text past any real amount', '"1e308"', '99999,9h'],
  ])('planned hours of %s (sent as %s) show as %j', (_label, hours, estimate) => {
    const sent = JSON.parse(`{"date":"2026-12-16","hours":${hours}}`) as Omit<PlanEntry, 'task'>;
    const lists = offeredLists({ ...overview, plan: [{ ...sent, task: work(7, 'Web', 'Menu') }] }, [], '', today);
    expect(lists.planGroups[0].entries[0].estimate).toBe(estimate);
  });

  it('groups the plan by day in date order, marks the days around today, and leaves timer tasks out of the helpdesk', () => {
    const lists = offeredLists(overview, [row('t12', 'paused'), row('T5', 'active')], '', today);
    expect(lists.planGroups.map((g) => [g.date, g.mark, g.entries.map((e) => `${e.task.tno} ${e.estimate}`)])).toEqual([
      ['2026-12-10', 'other', ['T4 3h']],
      ['2026-12-14', 'other', ['T1 1,5h', 'T3 0,3h']],
      ['2026-12-15', 'edge', ['T2 null']],
      ['2026-12-19', 'edge', ['T5 2h', 'T1 null']],
    ]);
    expect(lists.planCount).toBe(6);
    expect(lists.helpdesk.map((t) => t.tno)).toEqual(['T11', 'T13']);
  });

  it('marks the group of today', () => {
    const withToday = { ...overview, plan: [...overview.plan, plan(today, 1, work(6, 'X', 'Y'))] };
    const marks = offeredLists(withToday, [], '', today).planGroups.map((g) => `${g.date} ${g.mark}`);
    expect(marks).toEqual(['2026-12-10 other', '2026-12-14 other', '2026-12-15 edge', '2026-12-16 today', '2026-12-19 edge']);
  });

  it.each([
    ['abc', ['T1', 'T1'], ['T13']],
    ['  SKLAD inventura ', ['T1', 'T1'], []],
    ['t1', ['T1', 'T1'], ['T11', 'T12', 'T13']],
    ['podpora tiskárna', [], ['T11']],
    ['nic', [], []],
  ])('with the search %j keeps plan %j and helpdesk %j', (search, planTnos, helpdeskTnos) => {
    const lists = offeredLists(overview, [], search, today);
    expect(lists.planGroups.flatMap((g) => g.entries.map((e) => e.task.tno))).toEqual(planTnos);
    expect(lists.planCount).toBe(planTnos.length);
    expect(lists.helpdesk.map((t) => t.tno)).toEqual(helpdeskTnos);
  });

  it('scrolls to yesterday when today has no plan, before any search', () => {
    expect(scrollTargetDate(overview, today)).toBe('2026-12-15');
    expect(scrollTargetDate({ ...overview, plan: overview.plan.filter((p) => p.date > today) }, today)).toBe('2026-12-19');
  });
});
