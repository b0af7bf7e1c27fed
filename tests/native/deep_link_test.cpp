#include "shell/deep_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chronodeck::shell {
namespace {

const std::vector<std::string> kSchemes = {"chronodeck"};

TEST(DeepLink, PicksTheFirstLinkOfTheSchemeFromTheArguments) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> expected;
  } cases[] = {
      {"program only", {"/usr/bin/chronodeck"}, std::nullopt},
      {"nothing at all", {}, std::nullopt},
      {"one link", {"/usr/bin/chronodeck", "chronodeck://open/T123?x=1"}, "chronodeck://open/T123?x=1"},
      {"the first of two, after other arguments",
       {"/usr/bin/chronodeck", "--minimized", "chronodeck://first", "chronodeck://second"},
       "chronodeck://first"},
      {"scheme in any case, recorded in lower case", {"prog", "ChronoDeck://x/Y"}, "chronodeck://x/Y"},
      {"a link without slashes", {"prog", "chronodeck:open?task=T1"}, "chronodeck:open?task=T1"},
      {"an empty link after the scheme", {"prog", "chronodeck:"}, "chronodeck:"},
      {"a bar and percent-encoding survive", {"prog", "chronodeck://x?a=1|2&b=%20"}, "chronodeck://x?a=1|2&b=%20"},
      {"other schemes and near misses are skipped",
       {"prog", "chronodeckx://a", "chrono://a", "xchronodeck://a", "https://chronodeck/", "chronodeck", "brix://T1",
        "chronodeck://ok"},
       "chronodeck://ok"},
      {"text that is no URL is skipped",
       {"prog", "chronodeck://a b", " chronodeck://a", "chronodeck://a\n", "chronodeck://a\tb", "chronodeck://\x7f",
        "chronodeck://\xC3\x28", "chronodeck://ok"},
       "chronodeck://ok"},
      {"the program's own path is not an argument", {"chronodeck://not-an-argument"}, std::nullopt},
  };
  for (const auto& c : cases) {
    DeepLinks links(kSchemes);
    EXPECT_EQ(links.take_from_arguments(c.args), c.expected.has_value()) << c.name;
    EXPECT_EQ(links.current(), c.expected) << c.name;
  }
}

TEST(DeepLink, ALaunchWithoutALinkKeepsTheCurrentOne) {
  DeepLinks links(kSchemes);
  ASSERT_TRUE(links.take_from_arguments({"prog", "chronodeck://one"}));
  EXPECT_FALSE(links.take_from_arguments({"prog", "--other"}));
  EXPECT_EQ(links.current(), "chronodeck://one");
  ASSERT_TRUE(links.take_from_arguments({"prog", "chronodeck://two"}));
  EXPECT_EQ(links.current(), "chronodeck://two");
}

TEST(DeepLink, EverySchemeOfTheConfigurationCounts) {
  const std::vector<std::string> schemes = {"chronodeck", "chronodeck-beta"};
  EXPECT_EQ(parse_deep_link("chronodeck-beta://x", schemes), "chronodeck-beta://x");
  EXPECT_EQ(parse_deep_link("chronodeck-beta://x", kSchemes), std::nullopt);
  EXPECT_EQ(parse_deep_link("chronodeck://x", {}), std::nullopt);
}

}  // namespace
}  // namespace chronodeck::shell
