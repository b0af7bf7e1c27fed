#include "command/dispatcher.h"

#include <exception>
#include <memory>

#include "framework/framework_commands.h"
#include "log/log.h"
#include "platform/host.h"

namespace app_lib {

CommandOutcome run_body_guarded(CommandBody body, CommandEnv& env, const Json& args) noexcept {
  try {
    return body(env, args);
  } catch (const std::exception& e) {
    return CommandOutcome::error(std::string("internal error: ") + e.what());
  } catch (...) {
    return CommandOutcome::error("internal error");
  }
}

void Dispatcher::dispatch(const std::string& caller, const std::string& name, const Json& args, Reply reply) {
  if (name.rfind("plugin:", 0) == 0) {
    framework_.invoke(caller, name, args, std::move(reply));
    return;
  }
  const CommandSpec* spec = find_command(name);
  if (!spec) {
    reply(CommandOutcome::error("Command " + name + " not found"));
    return;
  }
  if (spec->runs == Runs::Sync) {
    reply(run_body_guarded(spec->body, env_, args));
    return;
  }
  // Asynchronous: the body blocks on the worker pool; the answer comes back on the main thread.
  CommandEnv* env = &env_;
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  env_.host.run_blocking([env, body = spec->body, args, shared_reply]() {
    auto outcome = std::make_shared<CommandOutcome>(run_body_guarded(body, *env, args));
    env->host.post_to_main([shared_reply, outcome]() { (*shared_reply)(*outcome); });
  });
}

}  // namespace app_lib
