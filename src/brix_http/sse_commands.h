#pragma once
#include "base/command_outcome.h"
#include "base/json.h"
#include "framework/command_env.h"

namespace chronodeck::brix_http {

// `sse_open` {id, url, headers} -> null at once; the stream is read on a thread
// of its own and reported through `brix-sse` events. Main thread.
CommandOutcome sse_open_command(framework::CommandEnv& env, const Json& args);

// `sse_close` {id} -> null, also for an id that is not registered. Main thread.
CommandOutcome sse_close_command(framework::CommandEnv& env, const Json& args);

}  // namespace chronodeck::brix_http
