// Where the panel shows the update banner once the self-update knows of a new
// version. Empty until the update check is wired in here.
export function PanelUpdateSlot() {
  return null;
}
