// Named calls ("auth.ensureToken", "brix.request", …) through which views and the
// core reach the sign-in and API code without importing it. Every window fills
// the registry itself, so each call runs on the calling window's own sign-in state.

// Registered functions have their own parameter lists, which the registry cannot know.
// eslint-disable-next-line @typescript-eslint/no-explicit-any -- any parameter list, checked where each is registered
export type OwnerCallFunction = (...args: any[]) => unknown;

const ownerCalls = new Map<string, OwnerCallFunction>();

/** Stores `fn` under `name`; a later registration under the same name replaces it. */
export function registerOwnerCall(name: string, fn: OwnerCallFunction): void {
  ownerCalls.set(name, fn);
}

/**
 * Calls the function registered under `name` with `args` and resolves with its
 * awaited result. An unregistered name rejects with "Owner call <name> is not registered".
 */
export async function ownerCall<T = unknown>(name: string, ...args: unknown[]): Promise<T> {
  const fn = ownerCalls.get(name);
  if (!fn) throw new Error(`Owner call ${name} is not registered`);
  return (await fn(...args)) as T;
}
