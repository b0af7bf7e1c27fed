#pragma once
#include "base/command_outcome.h"
#include "base/json.h"
#include "framework/command_env.h"

namespace chronodeck::secrets {

// `secret_get` {key} -> the stored text, or null when there is no entry.
CommandOutcome secret_get_command(framework::CommandEnv& env, const Json& args);
// `secret_set` {key, value} -> null; replaces an existing entry.
CommandOutcome secret_set_command(framework::CommandEnv& env, const Json& args);
// `secret_delete` {key} -> null, also when there was no entry.
CommandOutcome secret_delete_command(framework::CommandEnv& env, const Json& args);

}  // namespace chronodeck::secrets
