/*
 * Feeds points inside, on the edge of and far outside a fixed two-display desk to the lookup and
 * compares the work area it returns. No window system is involved, since the displays are passed
 * in as plain data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/gtk/gtk_host.h"

namespace chronodeck::platform::gtk {
namespace {

// Two displays side by side, each with a panel taking the bottom 40 px.
const std::vector<std::pair<Display, WorkArea>> kDesk = {
    {Display{"DP-1", 0, 0, 1920, 1080, 1.0}, WorkArea{0, 0, 1920, 1040}},
    {Display{"HDMI-1", 1920, 0, 2560, 1080, 1.0}, WorkArea{1920, 0, 2560, 1040}},
};

TEST(NearestWorkArea, AnswersTheWorkAreaOfTheDisplayNearestThePointAlsoFarOutsideEveryDisplay) {
  // The extreme coordinates catch distances taken in 32 bits: from kMin to x = 1920 is
  // 2,147,485,568, more than an int32_t can hold, and a wrapped result could choose the wrong
  // display.
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const WorkArea left = kDesk[0].second, right = kDesk[1].second;
  struct Case {
    const char* name;
    std::int32_t x, y;
    WorkArea expected;
  };
  // clang-format off
  const Case cases[] = {
      {"inside the left display", 100, 100, left},
      {"inside the right display", 3000, 500, right},
      {"the right display's first column", 1920, 0, right},
      {"the left display's last pixel", 1919, 1079, left},
      {"far right and below", kMax, kMax, right},
      {"far left and above", kMin, kMin, left},
      {"far below the left display", 1000, 100'000, left},
      {"far above the right display", 3000, -1'000'000, right},
      {"far left, level with both", kMin, 500, left},
      {"far right, level with both", kMax, 500, right},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(nearest_work_area(kDesk, c.x, c.y), c.expected) << c.name;
  // Without displays the answer is an all-zero area, which callers must expect.
  EXPECT_EQ(nearest_work_area({}, 10, 10), (WorkArea{0, 0, 0, 0}));
}

}  // namespace
}  // namespace chronodeck::platform::gtk
