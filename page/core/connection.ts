// The server connection in one import: loading this module registers the
// named calls "auth.*", "brix.request" and "brix.submit" of this window.
export { auth, AuthError, type TokenResponse, type UserInfo } from './auth';
export { apiRequest, rawApiRequest, type ApiRequestOptions } from './api_client';
export { brixApi, localTimeZone } from './brix_api';
export type * from './brix_api_types';
export { BrixError, errorFromResponse, problemTypes, type ProblemDetails } from './brix_errors';
export { submitWithRetry } from './submit';
export { startLiveEvents, type LiveEventClient, type LiveEventHandlers, type ReadyInfo } from './live_events';
export * from './build_settings';
