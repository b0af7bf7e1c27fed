// The update operations bound to this page's host, sign-in and owner.
import { invoke } from '../platform';
import { auth } from './auth';
import { isBeta } from './build_settings';
import { logWarn } from './log';
import { flushPendingEdits } from './session';
import { createUpdater } from './update_check';

export { updateCheckIntervalMs, type KnownUpdate, type UpdateHandle } from './update_check';

export const { fetchUpdate, checkForUpdate, installUpdate } = createUpdater({
  invoke: (cmd, args) => invoke(cmd, args ?? {}),
  trySilent: () => auth.trySilent(),
  isBeta,
  flushPendingEdits: () => flushPendingEdits(),
  logWarn,
});
