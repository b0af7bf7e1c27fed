import { describe, expect, it } from 'vitest';
import { ownerCall, registerOwnerCall } from './owner_calls';

describe('ownerCall', () => {
  it('rejects an unregistered name with its name in the text', async () => {
    await expect(ownerCall('auth.nowhere', 1)).rejects.toThrow(new Error('Owner call auth.nowhere is not registered'));
  });

  it('passes the arguments and resolves with the awaited result', async () => {
    registerOwnerCall('test.add', async (a: number, b: number) => a + b);
    await expect(ownerCall('test.add', 2, 3)).resolves.toBe(5);
  });

  it('uses the latest registration under a name', async () => {
    registerOwnerCall('test.which', async () => 'first');
    registerOwnerCall('test.which', async () => 'second');
    await expect(ownerCall('test.which')).resolves.toBe('second');
  });

  it('turns a function that throws at once into a rejection', async () => {
    registerOwnerCall('test.throws', () => {
      throw new Error('boom');
    });
    const call = ownerCall('test.throws');
    await expect(call).rejects.toThrow('boom');
  });
});
