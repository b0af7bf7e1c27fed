#include "platform/event_hub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chronodeck {
namespace {

// A hub whose deliveries and wake-ups are written down in order.
struct Recorded {
  std::vector<std::string> log;
  platform::EventHub hub{
      [this](const std::string& label, const std::string& event, const std::string& payload) {
        log.push_back(label + " " + event + " " + payload);
      },
      [this](const std::string& label, const std::vector<std::pair<std::string, std::string>>& events) {
        for (const auto& [event, payload] : events) log.push_back(label + " " + event + " " + payload);
      }};
  Recorded() {
    hub.set_wake([this](const std::string& label) { log.push_back("wake " + label); });
    hub.wake_on("finish", "open-finish");
  }
};

TEST(EventHubWake, AnEventForAPageNotListeningYetWakesItAndReachesItOnceItListensInOrder) {
  Recorded r;
  EXPECT_EQ(r.hub.emit_all("open-finish", {{"id", "1"}}), 0u);
  // The page starts loading: its earlier listeners are forgotten, the held events are not.
  r.hub.forget_window("finish");
  r.hub.emit_all("open-finish", {{"id", "2"}});
  EXPECT_EQ(r.log, (std::vector<std::string>{"wake finish", "wake finish"}));
  r.log.clear();
  r.hub.listen("finish", "open-finish");
  EXPECT_EQ(r.log, (std::vector<std::string>{R"(finish open-finish {"id":"1"})", R"(finish open-finish {"id":"2"})"}));
  r.log.clear();
  // Listening now: delivered at once, nothing held, nothing woken; a second listen delivers nothing again.
  r.hub.emit_all("open-finish", {{"id", "3"}});
  r.hub.listen("finish", "open-finish");
  EXPECT_EQ(r.log, (std::vector<std::string>{R"(finish open-finish {"id":"3"})"}));
}

TEST(EventHubWake, OnlyTheWakingEventIsHeldAndOnlyForItsWindow) {
  Recorded r;
  r.hub.emit_all("open-send", nullptr);  // nobody wakes on it
  r.hub.emit_all_together({{"presence", 1}, {"open-finish", {{"id", "7"}}}});
  EXPECT_EQ(r.log, (std::vector<std::string>{"wake finish"}));
  r.log.clear();
  r.hub.listen("finish", "presence");  // another event of the same page releases nothing
  EXPECT_TRUE(r.log.empty());
  r.hub.listen("panel", "open-finish");  // another window listening takes nothing held for finish
  EXPECT_TRUE(r.log.empty());
  r.hub.listen("finish", "open-finish");
  EXPECT_EQ(r.log, (std::vector<std::string>{R"(finish open-finish {"id":"7"})"}));
}

TEST(EventHubWake, APageThatNeverListensKeepsOnlyTheLatestFewEvents) {
  Recorded r;
  for (int i = 1; i <= 20; ++i) r.hub.emit_all("open-finish", {{"id", std::to_string(i)}});
  r.log.clear();
  r.hub.listen("finish", "open-finish");
  ASSERT_EQ(r.log.size(), 8u);
  EXPECT_EQ(r.log.front(), R"(finish open-finish {"id":"13"})");
  EXPECT_EQ(r.log.back(), R"(finish open-finish {"id":"20"})");
}

}  // namespace
}  // namespace chronodeck
