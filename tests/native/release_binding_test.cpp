// What a release's signed trusted comment binds it to: the offered version,
// newer than the running one, for this target. Anything else is refused.
#include "update/release_binding.h"

#include <gtest/gtest.h>

namespace chronodeck::update {
namespace {

// The comment is a list of tab-separated fields. It must hold one version and one target; the
// version must equal the offered one and be newer than the running one, and the target must match
// exactly.
TEST(ReleaseBinding, OnlyTheOfferedNewerReleaseForThisTargetPasses) {
  const struct {
    const char* what;
    // With "version:3.0.0" and then "version:99.0.0" a reader that took the last field would
    // accept an offer of 99.0.0, so a repeated field makes the comment unbound.
    const char* comment;
    const char* offered;
    // nullopt means the release passes; otherwise the exact text of the refusal.
    std::optional<std::string> expected;
  } cases[] = {
      {"bound", "timestamp:1760000000\tfile:chronodeck\tversion:3.2.0\ttarget:linux-x86_64", "3.2.0", std::nullopt},
      {"fields in any order, unknown ones ignored", "target:linux-x86_64\thashed\tversion:3.2.0", "3.2.0",
       std::nullopt},
      {"a pre-release newer than the running release", "version:3.2.0-rc.1\ttarget:linux-x86_64", "3.2.0-rc.1",
       std::nullopt},
      {"minisign's own comment only", "timestamp:1760000000\tfile:chronodeck\thashed", "3.2.0", kUnboundRelease},
      {"no target", "version:3.2.0", "3.2.0", kUnboundRelease},
      {"no version", "target:linux-x86_64", "3.2.0", kUnboundRelease},
      {"a version that is none", "version:latest\ttarget:linux-x86_64", "3.2.0", kUnboundRelease},
      {"the version twice", "version:3.0.0\tversion:99.0.0\ttarget:linux-x86_64", "99.0.0", kUnboundRelease},
      {"the target twice", "version:3.2.0\ttarget:linux-aarch64\ttarget:linux-x86_64", "3.2.0", kUnboundRelease},
      {"an older release offered as the newest", "version:3.0.0\ttarget:linux-x86_64", "99.0.0",
       "the update was signed as version 3.0.0, not as the offered 99.0.0"},
      {"the running release offered again", "version:3.1.0\ttarget:linux-x86_64", "3.1.0",
       "the update was signed as version 3.1.0, which is not newer than the running 3.1.0"},
      {"an older release offered as itself", "version:3.0.9\ttarget:linux-x86_64", "3.0.9",
       "the update was signed as version 3.0.9, which is not newer than the running 3.1.0"},
      {"another architecture", "version:3.2.0\ttarget:linux-aarch64", "3.2.0",
       "the update was signed for linux-aarch64, not for linux-x86_64"},
      {"a target only like this one", "version:3.2.0\ttarget:linux-x86_64 ", "3.2.0",
       "the update was signed for linux-x86_64 , not for linux-x86_64"},
  };
  for (const auto& c : cases) {
    // The running version stays 3.1.0 throughout. A comment for 3.0.0 offered as 99.0.0 fails on
    // two counts, and the expected text shows that the mismatch with the offer is reported first.
    // The target is compared untrimmed: one trailing blank is enough for a refusal.
    EXPECT_EQ(check_release_binding(c.comment, c.offered, "3.1.0", "linux-x86_64"), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace chronodeck::update
