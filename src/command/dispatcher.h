#pragma once
// Answers every call of the page exactly once: the program's own commands from
// the command table, framework commands ("plugin:<area>|<command>") after the
// permission check.
#include <functional>
#include <string>

#include "base/command_outcome.h"
#include "command/command_env.h"
#include "command/command_table.h"

namespace chronodeck {

namespace framework {
class FrameworkCommands;
}
namespace platform {
class Host;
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

// Runs a command body, the program's own or a framework one, and turns
// anything it throws into an error text: the one guard every body runs in.
CommandOutcome run_guarded(const std::function<CommandOutcome()>& body) noexcept;

// Runs `body` in that guard on the worker pool and answers on the main thread.
void run_guarded_on_worker_pool(platform::Host& host, std::function<CommandOutcome()> body, Reply reply);

}  // namespace chronodeck
