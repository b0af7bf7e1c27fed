/*
 * Runs the overlay placement, the topmost toggling and the event hub against a fake host that
 * records calls instead of touching a desktop. Each test adds windows by label, calls one function
 * and compares the recorded operations as a whole, so an extra, missing or reordered call fails
 * it. Every test builds its own host, so no record carries over.
 */
#include <gtest/gtest.h>

#include "platform/event_hub.h"
#include "support/fake_host.h"
#include "windows/overlay_setup.h"

namespace chronodeck {
namespace {

using test_support::FakeHost;

TEST(OverlaySetup, PlacesAtTheTopAndMakesTheStripClickThrough) {
  FakeHost host;
  auto& strip = host.add_window("strip");
  auto& hotspot = host.add_window("hotspot");
  auto& panel = host.add_window("panel");
  // A display left of the origin: x still counts from the virtual-screen origin.
  strip.display = platform::Display{"", -2880, 0, 2880, 1620, 1.5};
  ASSERT_FALSE(windows::place_overlays_at_start(host));
  // Positions are in logical units: 2880 / 1.5 gives a width of 1920, and x stays within it
  // without the display's own -1920 added. Only the strip was given a display, yet hotspot and
  // panel are placed by it as well.
  EXPECT_EQ(strip.ops, (std::vector<std::string>{"pos_logical:580,0", "click_through:1"}));
  EXPECT_EQ(hotspot.ops, (std::vector<std::string>{"pos_logical:900,0"}));
  EXPECT_EQ(panel.ops, (std::vector<std::string>{"pos_logical:670,0"}));
}

TEST(OverlaySetup, NoDisplayMovesNothingButStillClickThrough) {
  FakeHost host;
  auto& strip = host.add_window("strip");
  ASSERT_FALSE(windows::place_overlays_at_start(host));
  EXPECT_EQ(strip.ops, (std::vector<std::string>{"click_through:1"}));
}

TEST(OverlaySetup, MissingStripIsAnError) {
  FakeHost host;
  EXPECT_EQ(windows::place_overlays_at_start(host), std::optional<std::string>("strip window"));
}

TEST(OverlaySetup, ReassertTogglesTopmostStripHotspotPanelAlertOneAfterAnotherAndKeepsVisibility) {
  using Ops = std::vector<std::string>;
  const struct {
    const char* name;
    std::vector<const char*> present;  // in the order the host holds them
    Ops expected;                      // across all windows, in the order done
  } cases[] = {
      {"all four, held in another order",
       {"alert", "main", "panel", "hotspot", "strip"},
       {"strip on_top:0", "strip on_top:1", "hotspot on_top:0", "hotspot on_top:1", "panel on_top:0", "panel on_top:1",
        "alert on_top:0", "alert on_top:1"}},
      {"panel and hotspot missing",
       {"alert", "strip"},
       {"strip on_top:0", "strip on_top:1", "alert on_top:0", "alert on_top:1"}},
      {"none of the four", {"main", "settings"}, {}},
  };
  for (const auto& c : cases) {
    FakeHost host;
    for (const char* label : c.present) host.add_window(label);
    windows::reassert_topmost_windows(host);
    // The order is fixed by the function, not by the host, and each window is switched off and on
    // again before the next one starts. Labels such as "main" are left alone.
    EXPECT_EQ(host.window_ops, c.expected) << c.name;
    // The fake windows start hidden, so toggling must not show them.
    for (auto* w : host.windows()) EXPECT_FALSE(w->is_visible()) << c.name << " " << w->label();
  }
}

TEST(EventHub, DeliversOnlyToListeningWindows) {
  FakeHost host;
  auto& hub = host.event_hub();
  hub.listen("strip", "vx:state");
  hub.listen("main", "vx:state");
  hub.listen("main", "idle-secs");
  hub.emit_all("vx:state", 1);
  hub.emit_to("panel", "vx:state", 2);  // panel does not listen
  // Forgetting drops all of the window's subscriptions at once, so payload 4 reaches nobody.
  hub.forget_window("main");            // its page reloaded
  hub.emit_all("vx:state", 3);
  hub.emit_all("idle-secs", 4);
  std::vector<std::string> got;
  for (const auto& d : host.delivered) got.push_back(d.label + ":" + d.payload.dump());
  // "main" comes first although "strip" subscribed earlier, so delivery does not follow the order
  // of subscription.
  EXPECT_EQ(got, (std::vector<std::string>{"main:1", "strip:1", "strip:3"}));
}

}  // namespace
}  // namespace chronodeck
