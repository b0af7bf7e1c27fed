#pragma once
#include "command/command_env.h"
#include "command/command_outcome.h"
#include "command/json.h"

namespace app_lib::brix_http {

// `sse_open` {id, url, headers} -> null at once; the stream is read on a thread
// of its own and reported through `brix-sse` events. Main thread.
CommandOutcome sse_open_command(CommandEnv& env, const Json& args);

// `sse_close` {id} -> null, also for an id that is not registered. Main thread.
CommandOutcome sse_close_command(CommandEnv& env, const Json& args);

}  // namespace app_lib::brix_http
