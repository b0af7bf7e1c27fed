// The window geometry operations bound to this program's windows, displays,
// settings and local storage. Views import them from here.
import { pageStorage } from '../core/page_storage';
import { displayAnchor, getSettings } from '../core/settings';
import {
  availableMonitors,
  currentMonitor,
  currentWindow,
  findWindow,
  insideFramework,
  invoke,
  primaryMonitor,
} from '../platform';
import { createGeometry } from './geometry';

const geometry = createGeometry({
  insideFramework: () => insideFramework,
  currentWindow,
  findWindow,
  currentMonitor,
  primaryMonitor,
  availableMonitors,
  workAreaAt: (x, y) => invoke('monitor_work_area', { x, y }),
  preferredDisplay: () => getSettings().preferredDisplay,
  hotspotFullWidth: () => getSettings().hotspotFullWidth,
  displayAnchor,
  storage: pageStorage,
});

export const {
  placeAtEdge,
  placeHotspot,
  centerOnDisplay,
  coverWorkArea,
  startTopmostReassert,
  restoreMainWindowState,
  trackMainWindowState,
  resetMainWindowState,
} = geometry;
