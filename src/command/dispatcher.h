#pragma once
// Answers every call of the page exactly once: the program's own commands from
// the command table, framework commands ("plugin:<area>|<command>") after the
// permission check.
#include <functional>
#include <string>

#include "base/command_outcome.h"
#include "command/command_table.h"
#include "framework/command_env.h"
#include "framework/command_guard.h"

namespace chronodeck::framework {
class FrameworkCommands;
}

namespace chronodeck::command {

class Dispatcher {
 public:
  Dispatcher(framework::CommandEnv& env, framework::FrameworkCommands& framework) : env_(env), framework_(framework) {}

  // `caller` is the label of the window whose page made the call.
  void dispatch(const std::string& caller, const std::string& name, const Json& args, framework::Reply reply);

 private:
  framework::CommandEnv& env_;
  framework::FrameworkCommands& framework_;
};

}  // namespace chronodeck::command
