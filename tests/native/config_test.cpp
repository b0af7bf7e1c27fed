/*
 * Pins the built-in configuration: the window table and content policy of the app context, the
 * commands and link schemes that are allowed, and the placement of centred overlays. Expected
 * totals and the window order are written out here, so a change to the configuration tables has to
 * be repeated in these tests.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/app_config.h"
#include "windows/overlay_setup.h"

namespace chronodeck {
namespace {

TEST(AppContext, IdentityPolicyAndWindowTable) {
  auto ctx = config::build_app_context();
  EXPECT_EQ(ctx.identifier, "cz.quorvex.chronodeck");
  EXPECT_EQ(ctx.version, CHRONODECK_PROJECT_VERSION);
  // Compares the length of the policy, so an added or dropped source shows up here.
  EXPECT_EQ(ctx.csp.size(), 247u);
  ASSERT_EQ(ctx.windows.size(), 10u);
  const char* order[] = {"strip", "hotspot", "panel", "finish", "send", "add", "settings", "update", "alert", "main"};
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(ctx.windows[i].label, order[i]);
    EXPECT_EQ(ctx.windows[i].url, std::string("index.html?win=") + order[i]);
    EXPECT_FALSE(ctx.windows[i].decorations);
    EXPECT_TRUE(ctx.windows[i].transparent);
    // Only the strip and the hotspot are visible at start.
    EXPECT_EQ(ctx.windows[i].visible, i < 2) << order[i];
    // Only add and main have a taskbar entry.
    EXPECT_EQ(ctx.windows[i].skip_taskbar, i != 5 && i != 9) << order[i];
  }
  // The indexes follow the order table above: 5 is add, 9 is main and 3 is finish.
  EXPECT_EQ(ctx.windows[5].min_width, 720);
  EXPECT_EQ(ctx.windows[9].min_height, 420);
  EXPECT_FALSE(ctx.windows[9].x.has_value());
  EXPECT_EQ(ctx.windows[3].title, "Odeslat tento úkol");
  // The placeholders in double braces must still stand unfilled in the stored endpoint.
  EXPECT_EQ(ctx.updater.endpoints.at(0).find("/api/ext/v1/app/update/{{target}}/{{arch}}/{{current_version}}") !=
                std::string::npos,
            true);
}

TEST(Permissions, AllowedSetAndRefusals) {
  const auto& set = config::permission_set();
  EXPECT_EQ(set.allowed_commands.size(), 114u);
  // Identifiers are compared exactly, so Show with a capital is refused. Permission is given per
  // command, not per plugin: process has restart allowed and exit refused.
  const std::pair<const char*, bool> cases[] = {
      {"plugin:window|set_position", true}, {"plugin:window|set_resizable", false},
      {"plugin:process|restart", true},     {"plugin:process|exit", false},
      {"plugin:event|emit", true},          {"plugin:log|log", true},
      {"plugin:window|Show", false},        {"plugin:opener|open_path", false},
  };
  for (const auto& [id, allowed] : cases) EXPECT_EQ(config::is_command_allowed(set, id), allowed) << id;
}

TEST(Permissions, OpenerScope) {
  const auto& set = config::permission_set();
  // The scheme decides, and its case counts: the address with HTTPS in capitals is refused.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/a", true}, {"http://x", true},           {"mailto:a@b.cz", true},
      {"tel:+420123", true},           {"chronodeck://open", false}, {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},  {"HTTPS://upper", false},
  };
  for (const auto& [url, allowed] : cases) EXPECT_EQ(config::opener_allows(set, url), allowed) << url;
}

// Centring is (display width - window width) / 2: 2880 / 1.5 gives 1920, and (1920 - 760) / 2
// gives 580.
TEST(OverlayPlacement, CentredXNeverNegative) {
  // A display 1,920 logical pixels wide (2,880 physical at 1.5).
  EXPECT_DOUBLE_EQ(windows::centred_x(2880 / 1.5, 760), 580);
  EXPECT_DOUBLE_EQ(windows::centred_x(2880 / 1.5, 120), 900);
  EXPECT_DOUBLE_EQ(windows::centred_x(2880 / 1.5, 580), 670);
  // (700 - 760) / 2 is -30, which is raised to 0 so that a window wider than the display starts at
  // its left edge.
  EXPECT_DOUBLE_EQ(windows::centred_x(700, 760), 0);
  EXPECT_DOUBLE_EQ(windows::centred_x(100, 120), 0);
}

}  // namespace
}  // namespace chronodeck
