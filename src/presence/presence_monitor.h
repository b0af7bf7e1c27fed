#pragma once
// The presence thread: once a period it reads the probe, runs the round and
// hands the round's events to the main thread, which emits them to every
// window. It lives from the setup step to the end of the event loop.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace chronodeck::platform {
class Host;
class PresenceProbe;
}  // namespace chronodeck::platform

namespace chronodeck::presence {

inline constexpr std::chrono::milliseconds kPresenceRoundPeriod{1000};

class PresenceMonitor {
 public:
  // `host` must outlive the thread, that is until stop() returns. The probe is
  // handed to the thread, which uses it and destroys it there.
  PresenceMonitor(platform::Host& host, std::unique_ptr<platform::PresenceProbe> probe,
                  std::chrono::milliseconds period = kPresenceRoundPeriod);
  ~PresenceMonitor();  // stops
  PresenceMonitor(const PresenceMonitor&) = delete;
  PresenceMonitor& operator=(const PresenceMonitor&) = delete;

  // Main thread. Starts the thread; the first round ends one period later.
  // Only the first call starts anything. An error text when no thread can be
  // started.
  std::optional<std::string> start();

  // Main thread. Wakes the thread, waits for it to end and drops the events it
  // posted that the main loop has not emitted yet. Safe to call more than once.
  void stop();

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<platform::PresenceProbe> probe_;  // until start() hands it over
  std::chrono::milliseconds period_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace chronodeck::presence
