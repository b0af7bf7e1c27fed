#pragma once
#include "base/command_outcome.h"
#include "base/json.h"
#include "framework/command_env.h"

namespace chronodeck::brix_http {

// `http_request` {method, url, headers, body?} -> {status, body}. Asynchronous:
// called on a worker thread, blocks for up to the 30-second limit.
CommandOutcome http_request_command(framework::CommandEnv& env, const Json& args);

}  // namespace chronodeck::brix_http
