// Test support: the live-event client against the stand-in with a window's
// real sign-in. Apart from standin.ts, which the build-settings mock loads
// and which must not import those settings itself.
import type { SignIn } from '../auth';
import { userAgentOf } from '../build_settings';
import { pageLiveEventDeps, startLiveEvents, type LiveEventClient, type LiveEventDeps } from '../live_events';
import { fakePlatform as fake } from './fake_platform';

/**
 * Starts the live-event client on the fake platform with a window's real
 * silent sign-in, pushing each connection state it reports into `reports`.
 */
export function startLiveEventsSignedIn(
  signIn: SignIn,
  reports: string[],
  deps: Partial<LiveEventDeps> = {},
): Promise<LiveEventClient> {
  const ignore = () => undefined;
  return startLiveEvents(
    'dev-1',
    { onTimer: ignore, onWorkLogsChanged: ignore, onConnection: (state) => reports.push(state), onDeviceAttached: ignore },
    {
      ...pageLiveEventDeps(),
      host: fake.module,
      signIn: { trySilent: () => signIn.trySilentToken(), refreshSilent: () => signIn.refreshSilent() },
      userAgent: userAgentOf(fake.module.invoke),
      ...deps,
    },
  );
}
