#pragma once
#include "base/command_outcome.h"
#include "base/json.h"
#include "framework/command_env.h"

namespace chronodeck::oauth {

// `oauth_listen` {} -> the port of a new loopback listener. Main thread.
CommandOutcome oauth_listen_command(framework::CommandEnv& env, const Json& args);

// `oauth_redirect` {port} -> the request target of the browser's redirect.
// Asynchronous: called on a worker thread, blocks for up to 120 seconds.
CommandOutcome oauth_redirect_command(framework::CommandEnv& env, const Json& args);

// `oauth_cancel` {port} -> null; ends a pending wait. Main thread.
CommandOutcome oauth_cancel_command(framework::CommandEnv& env, const Json& args);

}  // namespace chronodeck::oauth
