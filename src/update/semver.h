#pragma once
// Semantic versions as the update endpoint and the package information write
// them ("3.1.0", "3.2.0-beta.1", build metadata ignored), in precedence order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chronodeck::update {

struct Semver {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // empty for a release
};

// Nothing when the text is not a semantic version (a leading "v" is allowed).
std::optional<Semver> parse_semver(std::string_view text);

// Negative when a precedes b, 0 when they are equal in precedence, positive otherwise.
int compare_semver(const Semver& a, const Semver& b);

}  // namespace chronodeck::update
