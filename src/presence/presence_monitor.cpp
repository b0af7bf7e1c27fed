#include "presence/presence_monitor.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "log/log.h"
#include "platform/host.h"
#include "platform/presence_probe.h"
#include "presence/presence_round.h"

namespace chronodeck::presence {

constexpr const char* kTarget = "chronodeck::presence";

// Shared by the monitor, its thread and every emit posted to the main loop, so
// an emit that runs after stop() finds it alive and does nothing.
struct PresenceMonitor::Shared {
  explicit Shared(platform::Host& h) : host(&h) {}

  platform::Host* host;
  std::mutex mutex;
  std::condition_variable wake;
  bool stop_requested = false;       // guarded by mutex
  std::atomic<bool> emitting{true};  // cleared on the main thread by stop()
};

namespace {

using Shared = PresenceMonitor::Shared;

void post_events(const std::shared_ptr<Shared>& shared, std::vector<PresenceEvent> events) {
  shared->host->post_to_main([shared, events = std::move(events)] {
    if (!shared->emitting.load()) return;
    // One round's events travel together: the owner's page is woken once a second, not once per number.
    std::vector<std::pair<std::string, Json>> together;
    together.reserve(events.size());
    for (const auto& event : events) together.emplace_back(event.name, event.payload);
    shared->host->emit_together(together);
  });
}

void presence_thread(std::shared_ptr<Shared> shared, std::unique_ptr<platform::PresenceProbe> probe,
                     std::chrono::milliseconds period) {
  using Clock = std::chrono::steady_clock;
  PresenceState state;
  bool failure_logged = false;
  auto next = Clock::now() + period;
  for (;;) {
    {
      std::unique_lock lock(shared->mutex);
      if (shared->wake.wait_until(lock, next, [&] { return shared->stop_requested; })) break;
    }
    try {
      PresenceRound round = presence_round(state, read_presence(*probe));
      state = round.state;
      post_events(shared, std::move(round.events));
    } catch (const std::exception& e) {
      // Out of memory or a host that cannot queue: skip the round, keep the thread.
      if (!failure_logged) log::error(kTarget, std::string("a presence round failed: ") + e.what());
      failure_logged = true;
    }
    next += period;
    // A round held up (a slow bus, a suspended machine) is not made up with a burst of rounds.
    if (const auto now = Clock::now(); next < now) next = now + period;
  }
  // The probe's connections were opened on this thread; close them here too.
  probe.reset();
}

}  // namespace

PresenceMonitor::PresenceMonitor(platform::Host& host, std::unique_ptr<platform::PresenceProbe> probe,
                                 std::chrono::milliseconds period)
    : shared_(std::make_shared<Shared>(host)), probe_(std::move(probe)), period_(period) {}

PresenceMonitor::~PresenceMonitor() { stop(); }

std::optional<std::string> PresenceMonitor::start() {
  if (started_) return std::nullopt;
  started_ = true;
  if (!probe_) return "no presence probe";
  try {
    thread_ = std::thread(presence_thread, shared_, std::move(probe_), period_);
  } catch (const std::system_error& e) {
    return std::string("cannot start the presence thread: ") + e.what();
  }
  return std::nullopt;
}

void PresenceMonitor::stop() {
  shared_->emitting.store(false);
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop_requested = true;
  }
  shared_->wake.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace chronodeck::presence
