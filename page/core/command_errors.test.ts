import { describe, expect, it } from 'vitest';
import { BrixError } from './brix_errors';
import { startErrorText } from './command_errors';

describe('startErrorText', () => {
  it.each([
    ['a not-found problem', new BrixError('x', 410, 'urn:brix:problem:not-found'), 'Úkol T42 v brixu není, nebo k němu nemáš přístup.'],
    ['status 404', new BrixError('x', 404), 'Úkol T42 v brixu není, nebo k němu nemáš přístup.'],
    ['status 400', new BrixError('x', 400), 'Tenhle brix spouštění úkolů z Chronodecku ještě neumí – spusť úkol v brixu.'],
    ['a transport failure', 'connection refused', 'brix je nedostupný – akce se neprovedla.'],
    ['a conflict', new BrixError('x', 409, 'urn:brix:problem:conflict'), 'Není aktivní požadavek, ke kterému by šel čas přidat.'],
  ])('gives the start text for %s', (_n, error, text) => {
    expect(startErrorText(42, error)).toBe(text);
  });
});
