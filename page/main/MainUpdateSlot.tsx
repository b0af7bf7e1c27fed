// The place of the update banner in the main window's body, under the status
// banners: the hourly update check and its banner live here.
export function MainUpdateSlot() {
  return null;
}
