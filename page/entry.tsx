// What runs first in every window: start this window's settings, server
// connection and share of the timer core, then render the one view its label
// asks for. Importing a core module does no work; these starts do it.
import { Fragment, render } from 'preact';
import { startConnection } from './core/connection';
import { logError } from './core/log';
import { bringViewStateCurrent, startSession } from './core/session';
import { startSettings } from './core/settings';
import { decideWindowRole, windowLabel } from './core/window_role';
import { mountAtFirstShow, showAfterRender, startBeforeShow } from './kit/before_show';
import { replaceChangedTexts } from './kit/fresh_text';
import { insideFramework } from './platform';
import { loadViewForLabel, viewsRenderedAtFirstShow } from './router';

// Each start reports its own trouble. The connection's named calls (auth.*,
// brix.*) and the stored settings are in place before the session and the
// first render use them; the rest (listening) goes on beside the first render.
startConnection().catch((err: unknown) => logError(err));
startSettings().catch((err: unknown) => logError(err));

// Before the native side maps this window, what it shows is brought up to date.
startBeforeShow(bringViewStateCurrent);
// Texts that change every second (the times) must not keep the display's clock running.
replaceChangedTexts();

const role = decideWindowRole(windowLabel, insideFramework);
startSession(role).catch((err: unknown) => logError(err));

// A page never changes its view, so the router is asked once; the view's
// module is loaded beside the starts above, or, for a window that may never
// be opened, just before its first show.
const root = document.getElementById('root');
// Preact has no strict mode of its own (its compat layer's StrictMode is a Fragment).
const renderView = async (into: HTMLElement): Promise<void> => {
  const View = await loadViewForLabel(windowLabel);
  render(<Fragment><View /></Fragment>, into);
};
if (root) {
  if (insideFramework && windowLabel !== null && viewsRenderedAtFirstShow.has(windowLabel)) {
    mountAtFirstShow(() => renderView(root));
  } else {
    const rendering = renderView(root);
    showAfterRender(rendering);
    rendering.catch((err: unknown) => logError(err));
  }
}
