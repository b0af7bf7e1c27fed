#include "command/dispatcher.h"

#include "framework/command_guard.h"
#include "framework/framework_commands.h"

namespace chronodeck::command {

void Dispatcher::dispatch(const std::string& caller, const std::string& name, const Json& args,
                          framework::Reply reply) {
  if (name.rfind("plugin:", 0) == 0) {
    framework_.invoke(caller, name, args, std::move(reply));
    return;
  }
  const CommandEntry* entry = find_command(name);
  if (!entry) {
    reply(CommandOutcome::error("Command " + name + " not found"));
    return;
  }
  if (entry->runs == Runs::Sync) {
    reply(framework::run_guarded([&] { return entry->body(env_, args); }));
    return;
  }
  // Asynchronous: the body blocks on the worker pool; the answer comes back on the main thread.
  framework::run_guarded_on_worker_pool(
      env_.host, [env = &env_, body = entry->body, args] { return body(*env, args); }, std::move(reply));
}

}  // namespace chronodeck::command
