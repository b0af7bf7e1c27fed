#pragma once
#include "command/command_env.h"
#include "command/command_outcome.h"
#include "command/json.h"

namespace app_lib::brix_http {

// `http_request` {method, url, headers, body?} -> {status, body}. Asynchronous:
// called on a worker thread, blocks for up to the 30-second limit.
CommandOutcome http_request_command(CommandEnv& env, const Json& args);

}  // namespace app_lib::brix_http
