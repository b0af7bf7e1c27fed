// The place of the update banner in the main window's body, under the status
// banners: the main window checks at mount and every hour.
import { updateCheckIntervalMs } from '../core/update';
import { HostedUpdateBanner } from '../settings/UpdateBanner';
import { useUpdateCheck } from '../settings/useUpdateCheck';

export function MainUpdateSlot() {
  return <HostedUpdateBanner check={useUpdateCheck(updateCheckIntervalMs)} />;
}
