/*
 * Runs the presence thread against a scripted probe and a fake host, to pin down which thread does
 * what. The monitor's thread asks the probe once per period and posts each round to the host;
 * events appear in the host's `emitted` list only when the test drains that queue, as the main
 * loop would. A record shared between probe and test keeps the calling threads and the probe's
 * end, and outlives the probe. Tests wait on the number of queued rounds instead of sleeping,
 * except where nothing is expected to happen.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/presence_probe.h"
#include "presence/presence_monitor.h"
#include "presence/presence_round.h"
#include "support/fake_host.h"
#include "support/wait_until.h"

namespace chronodeck::presence {
namespace {

using namespace std::chrono_literals;
using chronodeck::test_support::FakeHost;

// What the probe saw, kept apart from the probe because the presence thread
// destroys the probe.
struct ProbeRecord {
  // Guards the fields below: the presence thread writes them while the test may be reading.
  std::mutex mutex;
  std::vector<std::thread::id> callers;
  // Empty until the probe's destructor has run, so it also tells whether the probe is gone.
  std::optional<std::thread::id> destroyed_on;
  // Counts rounds, since every round begins with the away question; it also picks the script line.
  int away_calls = 0;
};

// Answers each round from a script; after the script, the last line again.
class ScriptedProbe : public platform::PresenceProbe {
 public:
  ScriptedProbe(std::vector<PresenceReadings> script, std::shared_ptr<ProbeRecord> record)
      : script_(std::move(script)), record_(std::move(record)) {}
  ~ScriptedProbe() override {
    std::lock_guard lock(record_->mutex);
    record_->destroyed_on = std::this_thread::get_id();
  }

  std::optional<bool> session_away() override {
    std::lock_guard lock(record_->mutex);
    record_->callers.push_back(std::this_thread::get_id());
    current_ =
        script_.empty() ? PresenceReadings{} : script_[std::min<size_t>(record_->away_calls, script_.size() - 1)];
    ++record_->away_calls;
    return current_.away;
  }
  std::optional<std::uint64_t> idle_seconds() override {
    std::lock_guard lock(record_->mutex);
    record_->callers.push_back(std::this_thread::get_id());
    // Answers from the line session_away() picked, so both readings of a round belong together; it
    // relies on the away question coming first.
    return current_.idle_seconds;
  }

 private:
  std::vector<PresenceReadings> script_;
  std::shared_ptr<ProbeRecord> record_;
  PresenceReadings current_;
};

// Takes at most `count` events, because the thread may have queued further rounds before the
// drain.
std::vector<std::string> first_lines(const FakeHost& host, size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < host.emitted.size() && i < count; ++i) {
    out.push_back(host.emitted[i].first + " " + host.emitted[i].second.dump());
  }
  return out;
}

// Waits, without running them, until `count` rounds are queued for the main loop.
bool wait_for_posted(FakeHost& host, size_t count) {
  return test_support::wait_until([&] { return host.posted_count() >= count; }, 10s);
}

TEST(PresenceMonitor, RoundsReachTheWindowsOnlyThroughTheMainLoopInOrder) {
  FakeHost host;
  auto record = std::make_shared<ProbeRecord>();
  PresenceMonitor monitor(
      host,
      std::make_unique<ScriptedProbe>(
          std::vector<PresenceReadings>{{false, 30}, {true, std::nullopt}, {std::nullopt, 5}}, record),
      5ms);
  ASSERT_EQ(monitor.start(), std::nullopt);
  ASSERT_TRUE(wait_for_posted(host, 3));
  EXPECT_TRUE(host.emitted.empty()) << "the presence thread must not emit itself";

  host.drain();
  // Seven events make three rounds of two, two and three. The second is away, so its idle time is
  // 0; the third has an unknown session state, which counts as present and therefore as a return.
  EXPECT_EQ(first_lines(host, 7), (std::vector<std::string>{"idle-secs 30", "away-secs 0", "idle-secs 0", "away-secs 1",
                                                            "vx:displays-changed null", "idle-secs 5", "away-secs 0"}));
  monitor.stop();
}

TEST(PresenceMonitor, ProbeIsUsedAndDestroyedOnThePresenceThreadOnly) {
  FakeHost host;
  auto record = std::make_shared<ProbeRecord>();
  {
    PresenceMonitor monitor(host, std::make_unique<ScriptedProbe>(std::vector<PresenceReadings>{{false, 1}}, record),
                            2ms);
    ASSERT_EQ(monitor.start(), std::nullopt);
    EXPECT_EQ(monitor.start(), std::nullopt);  // a second start starts nothing
    ASSERT_TRUE(wait_for_posted(host, 2));
    // Leaving the scope stops and joins without an explicit stop().
  }
  // The monitor is gone by now, but the record is still held here, so what its thread noted can be
  // compared with this one.
  std::lock_guard lock(record->mutex);
  ASSERT_TRUE(record->destroyed_on.has_value()) << "the thread was not joined";
  EXPECT_NE(*record->destroyed_on, std::this_thread::get_id());
  ASSERT_FALSE(record->callers.empty());
  // The destroying thread was shown to differ from the test's own, so equality with it rules out a
  // call from the test thread too.
  for (const auto& id : record->callers) EXPECT_EQ(id, *record->destroyed_on);
}

TEST(PresenceMonitor, StopWakesAThreadInTheMiddleOfItsWait) {
  FakeHost host;
  auto record = std::make_shared<ProbeRecord>();
  // A period of an hour means that the thread can only be in its first wait when stop() comes.
  auto monitor = std::make_unique<PresenceMonitor>(
      host, std::make_unique<ScriptedProbe>(std::vector<PresenceReadings>{{false, 1}}, record), 1h);
  ASSERT_EQ(monitor->start(), std::nullopt);
  auto stopped = std::async(std::launch::async, [&] { monitor->stop(); });
  // Bounded only so that a stop that sleeps out its period fails here instead of hanging the suite.
  ASSERT_EQ(stopped.wait_for(30s), std::future_status::ready) << "stop() waited for the period to pass";
  std::lock_guard lock(record->mutex);
  EXPECT_EQ(record->away_calls, 0) << "the first round ends one period after the start";
  EXPECT_TRUE(record->destroyed_on.has_value());
}

TEST(PresenceMonitor, RoundsStillQueuedAtStopAreNeverEmitted) {
  FakeHost host;
  auto record = std::make_shared<ProbeRecord>();
  PresenceMonitor monitor(host, std::make_unique<ScriptedProbe>(std::vector<PresenceReadings>{{true, 1}}, record), 2ms);
  ASSERT_EQ(monitor.start(), std::nullopt);
  // Two rounds are known to be queued before the stop; without that, an empty result would prove
  // nothing.
  ASSERT_TRUE(wait_for_posted(host, 2));
  monitor.stop();
  host.drain();
  // The queue has been emptied, so the missing events are not merely still waiting in it.
  EXPECT_EQ(host.posted_count(), 0u);
  EXPECT_TRUE(host.emitted.empty());
}

TEST(PresenceMonitor, WithoutAProbeStartReportsAndNothingRuns) {
  FakeHost host;
  PresenceMonitor monitor(host, nullptr, 1ms);
  // start() returns an error text on failure and nullopt on success, so here any text will do.
  EXPECT_NE(monitor.start(), std::nullopt);
  // Nothing signals a round that never comes: twenty intervals pass without one.
  constexpr auto kTwentyIntervals = 20ms;
  std::this_thread::sleep_for(kTwentyIntervals);
  EXPECT_EQ(host.posted_count(), 0u);
}

}  // namespace
}  // namespace chronodeck::presence
