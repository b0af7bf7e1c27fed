import { describe, expect, it } from 'vitest';
import { decideWindowRole, labelFromQuery } from './window_role';

describe('decideWindowRole', () => {
  const labels = ['strip', 'hotspot', 'panel', 'finish', 'send', 'add', 'settings', 'update', 'alert', 'main'];

  it('makes exactly the strip window the owner inside the program', () => {
    const owners = labels.filter((label) => decideWindowRole(label, true) === 'owner');
    expect(owners).toEqual(['strip']);
  });

  it('makes every page the owner outside the program', () => {
    for (const label of [...labels, null, 'nonsense']) expect(decideWindowRole(label, false)).toBe('owner');
  });

  it('makes a page without a label the owner and an unknown label a mirror inside the program', () => {
    expect(decideWindowRole(null, true)).toBe('owner');
    expect(decideWindowRole('nonsense', true)).toBe('mirror');
    expect(decideWindowRole('', true)).toBe('mirror');
  });
});

describe('labelFromQuery', () => {
  it.each([
    ['?win=strip', 'strip'],
    ['?x=1&win=panel', 'panel'],
    ['?win=a%20b', 'a b'],
    ['?win=', ''],
    ['?x=1', null],
    ['', null],
  ])('reads %j as %j', (search, label) => {
    expect(labelFromQuery(search)).toBe(label);
  });
});
