// The system probe's away reading against a stand-in of logind on a private
// bus (see support/logind_standin.h for why not the real one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/presence_probe.h"
#include "support/logind_standin.h"
#include "support/reporting_child.h"

namespace chronodeck::platform {
namespace {

using chronodeck::test_support::LogindStandin;

// Each test gets its own bus from SetUp, but no login manager on it until the test calls serve(),
// so a test can also cover the time before one appears.
class PresenceProbeLogind : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!chronodeck::test_support::program_exists("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
    logind_ = LogindStandin::start();
    ASSERT_TRUE(logind_) << "the private message bus did not start";
  }

  // No X display: only the away reading matters here.
  std::unique_ptr<PresenceProbe> probe(const std::string& session_id = "none-of-the-standins") {
    // The default id is not empty, so the probe does not turn to the session id of the environment
    // the tests run in.
    return make_system_presence_probe({":65000", logind_->address(), session_id});
  }

  std::unique_ptr<LogindStandin> logind_;
};

TEST_F(PresenceProbeLogind, AwayWhenLockedOrNotTheActiveSession) {
  ASSERT_TRUE(logind_->serve());
  auto p = probe();
  struct Case {
    bool locked;
    bool active;
    bool away;
  };
  // One probe reads all five states in turn. The last repeats the first, so a probe that held on
  // to an earlier "away" would fail there.
  for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{false, false, true},
                        Case{true, false, true}, Case{false, true, false}}) {
    logind_->set_session(c.locked, c.active);
    EXPECT_EQ(p->session_away(), std::optional<bool>(c.away)) << "locked " << c.locked << ", active " << c.active;
  }
}

TEST_F(PresenceProbeLogind, FindsTheSessionByIdThenByProcessThenByTheUsersDisplay) {
  ASSERT_TRUE(logind_->serve());
  // Locked, so that a session that was found reads as true and cannot be mistaken for an unknown
  // one.
  logind_->set_session(true, true);
  struct Case {
    const char* what;
    std::string session_id;
    LogindStandin::Lookups lookups;
    std::vector<std::string> calls;
  };
  // The three flags switch the lookups by id, by process and by user. With {false, true, true}
  // GetSession fails and GetSessionByPID answers, so GetUser must not be called.
  const std::vector<Case> cases = {
      {"the session id of the environment", LogindStandin::kSessionId, {true, true, true}, {"GetSession"}},
      {"a stale session id, then the process",
       LogindStandin::kSessionId,
       {false, true, true},
       {"GetSession", "GetSessionByPID"}},
      {"the process, without a session id", "", {true, true, true}, {"GetSessionByPID"}},
      {"a process outside any session (a user service)", "", {true, false, true}, {"GetSessionByPID", "GetUser"}},
  };
  for (const Case& c : cases) {
    // An empty id means the environment's; a desktop session running the tests would change these cases.
    if (c.session_id.empty() && std::getenv("XDG_SESSION_ID")) continue;
    logind_->set_lookups(c.lookups);
    const size_t before = logind_->manager_calls().size();
    auto p = make_system_presence_probe({":65000", logind_->address(), c.session_id});
    EXPECT_EQ(p->session_away(), std::optional<bool>(true)) << c.what;
    const auto all = logind_->manager_calls();
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.calls) << c.what;
  }
}

TEST_F(PresenceProbeLogind, NoSessionAtAllCountsAsUnknown) {
  ASSERT_TRUE(logind_->serve());
  // With every lookup failing the answer must be nullopt, not false: the probe reports that it
  // does not know and leaves the judgement to its caller.
  logind_->set_lookups({false, false, false});
  EXPECT_EQ(probe()->session_away(), std::nullopt);
}

TEST_F(PresenceProbeLogind, AMissingLoginManagerIsLoggedOnceAndFoundWhenItComes) {
  // Made before serve(): the bus is up, but nobody on it answers for logind.
  auto p = probe();
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(p->session_away(), std::nullopt);
  EXPECT_EQ(p->session_away(), std::nullopt);
  const std::string log = ::testing::internal::GetCapturedStdout();
  const std::string line = "session lock state unavailable, counting as present";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // The first and the last match are the same place only if the line occurs once, although two
  // readings failed.
  EXPECT_EQ(log.find(line), log.rfind(line)) << "logged more than once:\n" << log;

  // The same probe must now succeed, so an earlier failure may not be remembered as final.
  ASSERT_TRUE(logind_->serve());
  logind_->set_session(true, true);
  EXPECT_EQ(p->session_away(), std::optional<bool>(true));
}

TEST_F(PresenceProbeLogind, ABusThatGoesAwayCostsTheReadingNotTheProcess) {
  ASSERT_TRUE(logind_->serve());
  auto p = probe();
  // This reading makes sure that the probe has used the bus before it is stopped.
  EXPECT_EQ(p->session_away(), std::optional<bool>(false));
  logind_->stop_bus();
  // GDBus's shared bus connections end the process when the bus closes; the probe's own must not.
  EXPECT_EQ(p->session_away(), std::nullopt);
  // A second reading checks that the probe also copes with a connection it already found closed.
  EXPECT_EQ(p->session_away(), std::nullopt);
}

}  // namespace
}  // namespace chronodeck::platform
