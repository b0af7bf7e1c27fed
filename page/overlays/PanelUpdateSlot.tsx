// The panel's update banner: the panel checks at mount and every hour.
import { updateCheckIntervalMs } from '../core/update';
import { HostedUpdateBanner } from '../settings/UpdateBanner';
import { useUpdateCheck } from '../settings/useUpdateCheck';

export function PanelUpdateSlot() {
  return <HostedUpdateBanner check={useUpdateCheck(updateCheckIntervalMs)} />;
}
