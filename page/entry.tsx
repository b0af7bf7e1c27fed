// What runs first in every window: start this window's share of the timer core,
// then render the one view its label asks for.
import { Fragment, render } from 'preact';
// Registers the named calls of sign-in and the API client (auth.*, brix.*) in this window.
import './core/connection';
import { logError } from './core/log';
import { startSession } from './core/session';
import { startSettingsSync } from './core/settings';
import { decideWindowRole, windowLabel } from './core/window_role';
import { insideFramework } from './platform';
import { viewForLabel } from './router';

// Both starts run on their own beside the first render; they report their own trouble.
startSettingsSync().catch((err: unknown) => logError(err));

const role = decideWindowRole(windowLabel, insideFramework);
startSession(role).catch((err: unknown) => logError(err));

// A page never changes its view, so the router is asked once.
const View = viewForLabel(windowLabel);
const root = document.getElementById('root');
// Preact has no strict mode of its own (its compat layer's StrictMode is a Fragment).
if (root) render(<Fragment><View /></Fragment>, root);
