#pragma once
// The one guard every command body runs in, the program's own (from the
// dispatcher) and the framework's: anything a body throws becomes an error
// text, and the answer goes back exactly once, on the main thread.
#include <functional>

#include "base/command_outcome.h"

namespace chronodeck::platform {
class Host;
}

namespace chronodeck::framework {

// Called once, on the main thread.
using Reply = std::function<void(const CommandOutcome&)>;

// Runs a command body and turns anything it throws into an error text.
CommandOutcome run_guarded(const std::function<CommandOutcome()>& body) noexcept;

// Runs `body` in that guard on the worker pool and answers on the main thread.
void run_guarded_on_worker_pool(platform::Host& host, std::function<CommandOutcome()> body, Reply reply);

}  // namespace chronodeck::framework
