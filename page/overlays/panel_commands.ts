// The panel window's native commands as its views use them: failures are not reported.
import { invoke } from '../platform';

export const hidePanel = (): void => void invoke('hide_panel').catch(() => undefined);
