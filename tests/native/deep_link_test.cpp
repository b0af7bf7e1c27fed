/*
 * Checks how links of the program's own scheme are found among its start arguments.
 * take_from_arguments skips the program's path, picks the first acceptable link and keeps it as
 * the current one until a later launch brings another. parse_deep_link judges a single text
 * against a list of schemes. without_deep_links strips the links from an argument list, so that a
 * restart does not take the same link again. A refused link leaves a log record with the reason
 * but without its text.
 */
#include "shell/deep_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace chronodeck::shell {
namespace {

const std::vector<std::string> kSchemes = {"chronodeck"};

// Just the scheme is put in lower case; the rest of a link stays as it was, so the capital Y in
// the mixed-case example survives. A refused argument does not end the search, which is why
// several cases place a good link after the bad ones and expect that one.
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
      // Line ends and direction controls outside ASCII count as control characters too.
      {"NEL, separators, C1 controls, overrides and isolates are skipped",
       {"prog", "chronodeck://a\xC2\x85", "chronodeck://a\xE2\x80\xA8", "chronodeck://a\xE2\x80\xA9",
        "chronodeck://a\xC2\x9B", "chronodeck://a\xE2\x80\xAE", "chronodeck://a\xE2\x80\xAA",
        "chronodeck://a\xE2\x81\xA6", "chronodeck://a\xE2\x81\xA9", "chronodeck://ok"},
       "chronodeck://ok"},
      {"letters outside ASCII are fine",
       {"prog",
        "chronodeck://\xC5\x99"
        "ada"},
       "chronodeck://\xC5\x99"
       "ada"},
      {"the program's own path is not an argument", {"chronodeck://not-an-argument"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new object for each case, so current() shows what this argument list alone gave.
    DeepLinks links(kSchemes);
    EXPECT_EQ(links.take_from_arguments(c.args), c.expected.has_value()) << c.name;
    EXPECT_EQ(links.current(), c.expected) << c.name;
  }
}

// The result tells whether this launch brought a link, not whether one is held: the second call
// returns false while the first link stays. A new link replaces the old one.
TEST(DeepLink, ALaunchWithoutALinkKeepsTheCurrentOne) {
  DeepLinks links(kSchemes);
  ASSERT_TRUE(links.take_from_arguments({"prog", "chronodeck://one"}));
  EXPECT_FALSE(links.take_from_arguments({"prog", "--other"}));
  EXPECT_EQ(links.current(), "chronodeck://one");
  ASSERT_TRUE(links.take_from_arguments({"prog", "chronodeck://two"}));
  EXPECT_EQ(links.current(), "chronodeck://two");
}

// A record is expected where the argument begins with a known scheme, in any case; the web address
// and the option pass in silence. The reason names the code point decoded from UTF-8, not the raw
// bytes: E2 80 AE gives 0x2000 + 0x2E, so U+202E. The byte FF cannot occur in UTF-8 and gets a
// reason of its own.
TEST(DeepLink, ARefusedLinkIsLoggedWithItsReasonButNotItsText) {
  const struct {
    const char* name;
    std::string arg;
    const char* line;  // the record's level, message and end; nullptr: no record
  } cases[] = {
      {"a space", "chronodeck://secret a", "[WARN] deep link refused: it holds a space\n"},
      {"a line break", "chronodeck://secret\n", "[WARN] deep link refused: it holds the control character U+000A\n"},
      {"NEL", "chronodeck://secret\xC2\x85", "[WARN] deep link refused: it holds the control character U+0085\n"},
      {"a paragraph separator", "chronodeck://secret\xE2\x80\xA9",
       "[WARN] deep link refused: it holds the control character U+2029\n"},
      {"a right-to-left override", "CHRONODECK://secret\xE2\x80\xAE",
       "[WARN] deep link refused: it holds the control character U+202E\n"},
      {"bytes that are no UTF-8", "chronodeck://secret\xFF", "[WARN] deep link refused: it is not valid UTF-8\n"},
      {"another scheme is no deep link at all", "https://secret\n", nullptr},
      {"nor is an option", "--secret", nullptr},
  };
  for (const auto& c : cases) {
    DeepLinks links(kSchemes);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(links.take_from_arguments({"prog", c.arg}));
    // The capture ends before the checks below, because a failed check prints to standard output
    // as well and would mix with the log text.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(links.current(), std::nullopt) << c.name;
    if (c.line) {
      EXPECT_NE(out.find("[chronodeck::deep_link]" + std::string(c.line)), std::string::npos) << c.name << ": " << out;
      // A single line end means one record, and also that the line break inside a refused argument
      // was not copied into the log.
      EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
    } else {
      EXPECT_EQ(out, "") << c.name;
    }
    // The link may carry codes or tokens: its text never reaches the log.
    EXPECT_EQ(out.find("secret"), std::string::npos) << c.name << ": " << out;
  }
}

TEST(DeepLink, EverySchemeOfTheConfigurationCounts) {
  const std::vector<std::string> schemes = {"chronodeck", "chronodeck-beta"};
  EXPECT_EQ(parse_deep_link("chronodeck-beta://x", schemes), "chronodeck-beta://x");
  // The whole text before the colon must match, so the longer scheme does not pass as chronodeck
  // with a tail. An empty list of schemes, as in the next check, matches nothing.
  EXPECT_EQ(parse_deep_link("chronodeck-beta://x", kSchemes), std::nullopt);
  EXPECT_EQ(parse_deep_link("chronodeck://x", {}), std::nullopt);
}

// The restart after an update runs the program with the arguments it was
// started with, but a link it took then must not be taken a second time.
TEST(DeepLink, ARestartCarriesNoDeepLink) {
  const std::vector<std::string> started = {"/usr/bin/chronodeck", "--automation", "ChronoDeck://open/T1",
                                            "chronodeckx://a", "chronodeck:open?task=T2"};
  // The mixed-case link and the one without slashes are both removed. chronodeckx is another
  // scheme and stays, as does the option, and what remains keeps its order.
  EXPECT_EQ(without_deep_links(started, kSchemes),
            (std::vector<std::string>{"/usr/bin/chronodeck", "--automation", "chronodeckx://a"}));
  DeepLinks links(kSchemes);
  // Feeds the stripped list to a new object, as the restarted program would do: there must be no
  // link left to take.
  EXPECT_FALSE(links.take_from_arguments(without_deep_links(started, kSchemes)));
  // The program's own path stays whatever it looks like.
  EXPECT_EQ(without_deep_links({"chronodeck://x"}, kSchemes), std::vector<std::string>{"chronodeck://x"});
}

}  // namespace
}  // namespace chronodeck::shell
