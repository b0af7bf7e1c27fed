/*
 * Checks the tray menu's entries, what choosing each one does, the PNG header of its icon, and how
 * the app setup puts them together. A fake host stands in for the window system and records window
 * operations, emitted and delivered events, timers and exit requests, which are compared with
 * exact lists. Choices are made by passing an entry's id to the menu handler, or in the setup test
 * through the callback stored in the built tray.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/setup_app.h"
#include "platform/event_hub.h"
#include "platform/presence_probe.h"
#include "presence/presence_monitor.h"
#include "support/fake_host.h"
#include "windows/tray_icon.h"
#include "windows/tray_menu.h"

namespace chronodeck {
namespace {

using test_support::FakeHost;
using Ops = std::vector<std::string>;

TEST(TrayMenu, SixItemsAndTheSeparatorInOrder) {
  std::vector<std::pair<std::string, std::string>> got;
  // The separator is the entry whose id and text are both empty, so the list has seven entries,
  // the same count the setup test expects of the tray.
  for (const auto& e : windows::tray_menu_entries()) got.emplace_back(e.id, e.text);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"open", "Otevřít aplikaci"},
                     {"toggle_pause", "Pauza / Pokračovat"},
                     {"reset_positions", "Reset pozic oken"},
                     {"reassert_topmost", "Vrátit lišty navrch (always-on-top)"},
                     {"settings", "Nastavení"},
                     {"", ""},
                     {"quit", "Konec"},
                 }));
}

// The operations expected on each window and the events expected on the host for one id. An empty
// list is a check too: that window must not be touched.
struct ItemCase {
  const char* id;
  Ops main, settings, strip, alert;
  std::vector<std::pair<std::string, Json>> emitted;
};

TEST(TrayMenu, EachItemActsOnItsWindowsOrEmitsItsEvent) {
  // Ids match exactly: the separator's empty id and the capitalised "Open" do nothing. Topmost is
  // switched off and then on again, in that order, on both windows that have it reasserted.
  const std::vector<ItemCase> cases = {
      {"open", {"show", "unminimize", "focus"}, {}, {}, {}, {}},
      {"settings", {}, {"show", "unminimize", "focus"}, {}, {}, {}},
      {"toggle_pause", {}, {}, {}, {}, {{"vx:action", Json{{"name", "togglePause"}, {"args", Json::object()}}}}},
      {"reset_positions", {}, {}, {}, {}, {{"vx:reset-positions", nullptr}}},
      // The alert stays hidden; the missing panel is skipped.
      {"reassert_topmost", {}, {}, {"on_top:0", "on_top:1"}, {"on_top:0", "on_top:1"}, {}},
      {"", {}, {}, {}, {}, {}},
      {"Open", {}, {}, {}, {}, {}},
  };
  for (const auto& c : cases) {
    // A fresh host for each case, so recorded operations cannot carry over into the next.
    FakeHost host;
    auto& main = host.add_window("main");
    auto& settings = host.add_window("settings");
    auto& strip = host.add_window("strip");
    auto& alert = host.add_window("alert");
    windows::on_tray_menu_event(host, c.id);
    EXPECT_EQ(main.ops, c.main) << c.id;
    EXPECT_EQ(settings.ops, c.settings) << c.id;
    EXPECT_EQ(strip.ops, c.strip) << c.id;
    EXPECT_EQ(alert.ops, c.alert) << c.id;
    EXPECT_FALSE(alert.visible) << c.id;
    EXPECT_EQ(host.emitted, c.emitted) << c.id;
    EXPECT_TRUE(host.exit_requests.empty()) << c.id;
  }
}

TEST(TrayMenu, OpenWithoutAMainWindowDoesNothing) {
  FakeHost host;
  // Neither window exists here, so the handler has to cope with a failed lookup for both ids.
  windows::on_tray_menu_event(host, "open");
  windows::on_tray_menu_event(host, "settings");
  EXPECT_TRUE(host.emitted.empty());
}

TEST(TrayMenu, QuitLetsTheOwnerSendHeldEditsFirstAndQuitsAnywayAfterItsWait) {
  FakeHost host;
  host.add_window("strip");
  // This listener is what makes quitting wait; with none, the exit is requested at once, as the
  // next test shows.
  host.event_hub().listen("strip", windows::kQuitRequestedEvent);
  windows::on_tray_menu_event(host, "quit");
  ASSERT_EQ(host.delivered.size(), 1u);
  EXPECT_EQ(host.delivered[0].label, "strip");
  EXPECT_EQ(host.delivered[0].event, windows::kQuitRequestedEvent);
  // The owner quits through quit_app once its edits are sent; until then nothing ends.
  EXPECT_TRUE(host.exit_requests.empty());
  ASSERT_EQ(host.timers.size(), 1u);
  EXPECT_EQ(host.timers[0].first, windows::kQuitFallback);
  // Fired by hand, as if the whole wait had passed with no answer from the page; the exit must
  // then come with code 0.
  host.fire_timers();
  EXPECT_EQ(host.exit_requests, std::vector<int>{0});
}

TEST(TrayMenu, QuitWithoutAListeningPageEndsAtOnce) {
  FakeHost host;
  windows::on_tray_menu_event(host, "quit");
  EXPECT_EQ(host.exit_requests, std::vector<int>{0});
  EXPECT_TRUE(host.timers.empty());
}

TEST(TrayIcon, IsA64By64RgbaPngWithColourSpaceChunks) {
  const auto png = windows::tray_icon_png();
  const std::string bytes(reinterpret_cast<const char*>(png.data()), png.size());
  // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 for length, 4 for type, 13 of
  // data and 4 of CRC. The fixed offsets below all lie inside them.
  ASSERT_GT(bytes.size(), 33u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The chunk type follows the 8-byte signature and the 4-byte length, hence offset 12; the data
  // starts at 16.
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  // Width and height 64, bit depth 8, colour type 6 (RGBA).
  EXPECT_EQ(bytes.substr(16, 10), std::string("\0\0\0\x40\0\0\0\x40\x08\x06", 10));
  // Looks for the names anywhere in the bytes, so neither the order nor the contents of these
  // chunks are checked.
  for (const char* chunk : {"sRGB", "gAMA", "pHYs", "IDAT", "IEND"}) EXPECT_NE(bytes.find(chunk), std::string::npos);
}

// Reports a user who is active and present at every call, so the setup tests need no display or
// login session.
class NoProbe final : public platform::PresenceProbe {
 public:
  std::optional<std::uint64_t> idle_seconds() override { return 0; }
  std::optional<bool> session_away() override { return false; }
};

TEST(SetupApp, MakesTheAlertAPassiveFrameAndBuildsTheTrayWhoseItemsAct) {
  FakeHost host;
  host.add_window("strip");
  auto& alert = host.add_window("alert");
  auto& main = host.add_window("main");
  presence::PresenceMonitor presence(host, std::make_unique<NoProbe>(), std::chrono::hours(1));
  // The setup returns an optional error text; empty means it succeeded.
  ASSERT_FALSE(app::setup_app(host, presence));
  EXPECT_EQ(alert.ops, Ops{"passive_frame:7"});
  ASSERT_TRUE(host.tray);
  EXPECT_EQ(host.tray->tooltip, "Chronodeck");
  EXPECT_EQ(host.tray->menu.size(), 7u);
  // Compares addresses, not contents: the tray must point at the same icon bytes, not at a copy.
  EXPECT_EQ(host.tray->icon_png.data(), windows::tray_icon_png().data());
  // Goes through the stored callback, and must give the same operations as the "open" case above.
  host.tray->on_select("open");
  EXPECT_EQ(main.ops, (Ops{"show", "unminimize", "focus"}));
  presence.stop();
}

TEST(SetupApp, ATrayThatCannotBeBuiltEndsTheSetupWithItsError) {
  FakeHost host;
  auto& strip = host.add_window("strip");
  // Makes the fake host refuse the tray with this text, which the setup must hand back unchanged.
  host.tray_error = "tray icon: not a PNG image";
  presence::PresenceMonitor presence(host, std::make_unique<NoProbe>(), std::chrono::hours(1));
  EXPECT_EQ(app::setup_app(host, presence), std::optional<std::string>("tray icon: not a PNG image"));
  // The strip was made click-through before the tray was built.
  EXPECT_EQ(strip.ops, Ops{"click_through:1"});
}

}  // namespace
}  // namespace chronodeck
