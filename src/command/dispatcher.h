#pragma once
// Answers every call of the page exactly once: the program's own commands from
// the command table, framework commands ("plugin:<area>|<command>") after the
// permission check.
#include <functional>
#include <string>

#include "command/command_env.h"
#include "command/command_outcome.h"
#include "command/command_table.h"

namespace app_lib {

namespace framework {
class FrameworkCommands;
}

// Called once, on the main thread.
using Reply = std::function<void(const CommandOutcome&)>;

class Dispatcher {
 public:
  Dispatcher(CommandEnv& env, framework::FrameworkCommands& framework) : env_(env), framework_(framework) {}

  // `caller` is the label of the window whose page made the call.
  void dispatch(const std::string& caller, const std::string& name, const Json& args, Reply reply);

 private:
  CommandEnv& env_;
  framework::FrameworkCommands& framework_;
};

// Runs a body and turns anything it throws into an error text.
CommandOutcome run_body_guarded(CommandBody body, CommandEnv& env, const Json& args) noexcept;

}  // namespace app_lib
