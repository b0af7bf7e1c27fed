#pragma once
// The program's own native commands: name, where the body runs, and the body.
// The dispatcher is derived from this one table.
#include <string_view>

#include "command/command_env.h"
#include "command/command_outcome.h"

namespace app_lib {

enum class Runs { Sync, Async };

using CommandBody = CommandOutcome (*)(CommandEnv& env, const Json& args);

struct CommandSpec {
  std::string_view name;
  Runs runs;
  CommandBody body;
};

// Exact, case-sensitive match; nullptr when the name is not a command.
const CommandSpec* find_command(std::string_view name);

}  // namespace app_lib
