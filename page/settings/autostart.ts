// The start with the desktop session as the settings window switches it.
import { failureText } from './useUpdateCheck';

export interface AutostartDeps {
  insideFramework: boolean;
  invoke: (cmd: string) => Promise<unknown>;
}

/** Whether the program starts with the session; false when that cannot be read or outside the program. */
export async function readAutostart(deps: AutostartDeps): Promise<boolean> {
  if (!deps.insideFramework) return false;
  try {
    return (await deps.invoke('plugin:autostart|is_enabled')) === true;
  } catch {
    return false;
  }
}

/**
 * Switches to `on` and reads the state back. The answer is the new state, or
 * the failure text with the state unchanged (`previous`).
 */
export async function switchAutostart(
  on: boolean,
  previous: boolean,
  deps: AutostartDeps,
): Promise<{ on: boolean; error: string | null }> {
  if (!deps.insideFramework) return { on, error: null };
  try {
    await deps.invoke(on ? 'plugin:autostart|enable' : 'plugin:autostart|disable');
    return { on: (await deps.invoke('plugin:autostart|is_enabled')) === true, error: null };
  } catch (err) {
    return { on: previous, error: failureText(err) };
  }
}
