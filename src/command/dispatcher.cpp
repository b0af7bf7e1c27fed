#include "command/dispatcher.h"

#include <exception>
#include <memory>

#include "framework/framework_commands.h"
#include "log/log.h"
#include "platform/host.h"

namespace chronodeck {

CommandOutcome run_guarded(const std::function<CommandOutcome()>& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    return CommandOutcome::error(std::string("internal error: ") + e.what());
  } catch (...) {
    return CommandOutcome::error("internal error");
  }
}

void run_guarded_on_worker_pool(platform::Host& host, std::function<CommandOutcome()> body, Reply reply) {
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  host.run_blocking([&host, body = std::move(body), shared_reply]() {
    auto outcome = std::make_shared<CommandOutcome>(run_guarded(body));
    host.post_to_main([shared_reply, outcome]() { (*shared_reply)(*outcome); });
  });
}

void Dispatcher::dispatch(const std::string& caller, const std::string& name, const Json& args, Reply reply) {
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
    reply(run_guarded([&] { return entry->body(env_, args); }));
    return;
  }
  // Asynchronous: the body blocks on the worker pool; the answer comes back on the main thread.
  run_guarded_on_worker_pool(
      env_.host, [env = &env_, body = entry->body, args] { return body(*env, args); }, std::move(reply));
}

}  // namespace chronodeck
