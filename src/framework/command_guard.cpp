/*
 * Turns what a body throws into an error outcome. On the pool path the body runs on a worker, and
 * its finished outcome is posted to the main thread for the reply.
 */
#include "framework/command_guard.h"

#include <exception>
#include <memory>

#include "platform/host.h"

namespace chronodeck::framework {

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
  // `host` is captured by reference and used after the body ends, so it must outlive the queued
  // job.
  host.run_blocking([&host, body = std::move(body), shared_reply]() {
    auto outcome = std::make_shared<CommandOutcome>(run_guarded(body));
    host.post_to_main([shared_reply, outcome]() { (*shared_reply)(*outcome); });
  });
}

}  // namespace chronodeck::framework
