#pragma once
// The program's own native commands: name, where the body runs, and the body.
// The dispatcher is derived from this one table.
#include <string_view>

#include "base/command_outcome.h"
#include "framework/command_env.h"

namespace chronodeck::command {

enum class Runs { Sync, Async };

using CommandBody = CommandOutcome (*)(framework::CommandEnv& env, const Json& args);

struct CommandEntry {
  std::string_view name;
  Runs runs;
  CommandBody body;
};

// Exact, case-sensitive match; nullptr when the name is not a command.
const CommandEntry* find_command(std::string_view name);

}  // namespace chronodeck::command
