// The system probe and the presence thread against a real X server. Each test
// starts a private Xvfb, so input from other tests on a shared display cannot
// reset the idle time under it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/presence_probe.h"
#include "presence/presence_monitor.h"
#include "presence/presence_round.h"
#include "support/fake_host.h"
#include "support/reporting_child.h"

namespace chronodeck::presence {
namespace {

using namespace std::chrono_literals;
using chronodeck::test_support::FakeHost;
using chronodeck::test_support::program_exists;
using chronodeck::test_support::run_program;
using chronodeck::test_support::start_private_x_server;

// No logind is reachable at an address nobody listens on: the session counts as present.
constexpr const char* kNoBus = "unix:path=/nonexistent/chronodeck-test-bus";

class PresenceOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!program_exists("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    server_ = start_private_x_server();
    ASSERT_TRUE(server_) << "Xvfb did not start";
    display_ = ":" + server_->report();
  }

  std::unique_ptr<platform::PresenceProbe> probe() { return platform::make_system_presence_probe({display_, kNoBus}); }

  std::unique_ptr<chronodeck::test_support::ReportingChild> server_;
  std::string display_;
};

// The last `idle-secs` value emitted so far.
std::optional<std::uint64_t> last_idle(const FakeHost& host) {
  std::optional<std::uint64_t> idle;
  for (const auto& [name, payload] : host.emitted) {
    if (name == kIdleSecsEvent) idle = payload.get<std::uint64_t>();
  }
  return idle;
}

TEST_F(PresenceOnXvfb, PointerInputResetsIdleSecs) {
  if (!program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  FakeHost host;
  PresenceMonitor monitor(host, probe(), 200ms);
  ASSERT_EQ(monitor.start(), std::nullopt);

  ASSERT_TRUE(host.drain_until([&] { return last_idle(host).value_or(0) >= 2; }, 15s))
      << "idle-secs never reached 2 on an untouched display";
  const size_t before_input = host.emitted.size();

  ASSERT_EQ(run_program({"xdotool", "mousemove", "17", "23"}, {"DISPLAY=" + display_}), 0);
  ASSERT_EQ(run_program({"xdotool", "mousemove", "41", "59"}, {"DISPLAY=" + display_}), 0);

  // Without input the idle time only grows, so a value below 2 after it is the reset.
  const auto reset_seen = [&] {
    for (size_t i = before_input; i < host.emitted.size(); ++i) {
      const auto& [name, payload] = host.emitted[i];
      if (name == kIdleSecsEvent && payload.get<std::uint64_t>() <= 1) return true;
    }
    return false;
  };
  EXPECT_TRUE(host.drain_until(reset_seen, 15s)) << "idle-secs did not drop after pointer input";
  monitor.stop();
  // No away state without a login manager, so never a return from away either.
  for (const auto& [name, payload] : host.emitted) {
    if (name == kAwaySecsEvent) {
      EXPECT_EQ(payload, 0);
    }
    EXPECT_NE(name, kDisplaysChangedEvent);
  }
}

TEST_F(PresenceOnXvfb, IdleGrowsInWholeSecondsWithoutInput) {
  // The passing of time is what is measured here: the waits are the clock itself.
  constexpr auto kJustOverASecond = 1100ms;
  auto p = probe();
  std::this_thread::sleep_for(kJustOverASecond);
  auto first = p->idle_seconds();
  ASSERT_TRUE(first.has_value());
  // Seconds, not the server's milliseconds.
  EXPECT_GE(*first, 1u);
  EXPECT_LT(*first, 30u);
  std::this_thread::sleep_for(kJustOverASecond);
  auto second = p->idle_seconds();
  ASSERT_TRUE(second.has_value());
  EXPECT_GE(*second, *first + 1);
}

TEST_F(PresenceOnXvfb, ALostXServerCostsTheIdleTimeNotTheProcess) {
  auto p = probe();
  ASSERT_TRUE(p->idle_seconds().has_value());

  ::testing::internal::CaptureStdout();
  server_->terminate();
  // Xlib's default would end the process inside this call.
  EXPECT_EQ(p->idle_seconds(), std::nullopt);
  EXPECT_EQ(p->idle_seconds(), std::nullopt);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("idle time unavailable"), std::string::npos) << log;
  EXPECT_EQ(log.find("idle time unavailable"), log.rfind("idle time unavailable")) << "logged more than once:\n" << log;

  // A server that comes back on the same display is read again.
  server_ = start_private_x_server(display_);
  ASSERT_TRUE(server_) << "Xvfb did not restart on " << display_;
  EXPECT_TRUE(p->idle_seconds().has_value());
}

TEST(PresenceProbeWithoutX, NoDisplayGivesNoIdleTime) {
  auto p = platform::make_system_presence_probe({":65000", kNoBus});
  EXPECT_EQ(p->idle_seconds(), std::nullopt);
  EXPECT_EQ(p->session_away(), std::nullopt);
}

}  // namespace
}  // namespace chronodeck::presence
