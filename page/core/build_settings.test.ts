import { describe, expect, it } from 'vitest';
import { automationServerUrl } from './build_settings';

describe('automationServerUrl', () => {
  it.each([
    ['http://127.0.0.1:43121', false, 'http://127.0.0.1:43121'],
    ['https://localhost:8443/', false, 'https://localhost:8443'],
    ['http://[::1]:9000', false, 'http://[::1]:9000'],
    ['http://127.0.0.1:43121', true, ''],
    ['http://brix.example.com', false, ''],
    ['http://127.0.0.1.example.com', false, ''],
    ['http://user@127.0.0.1:1', false, ''],
    ['http://127.0.0.1:1/api', false, ''],
    ['http://127.0.0.1:1/?x=1', false, ''],
    ['file:///etc/passwd', false, ''],
    ['javascript:alert(1)', false, ''],
    ['not a url', false, ''],
    [42, false, ''],
    [undefined, false, ''],
  ])('%j (release %s) gives %j', (value, release, expected) => {
    expect(automationServerUrl(value, release)).toBe(expected);
  });
});
