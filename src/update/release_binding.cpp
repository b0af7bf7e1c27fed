/*
 * Decides whether a signed comment really names the release being offered. Updater::download
 * passes in the comment only after verify_minisign has accepted it, since these checks trust its
 * text. The fields are read first, then the signed version is held against the offered and the
 * running one, and the target is compared last. The first mismatch gives the failure text.
 */
#include "update/release_binding.h"

#include "update/semver.h"

namespace chronodeck::update {

std::optional<std::string> trusted_comment_field(std::string_view comment, std::string_view name) {
  std::optional<std::string> found;
  size_t start = 0;
  while (start <= comment.size()) {
    size_t end = comment.find('\t', start);
    if (end == std::string_view::npos) end = comment.size();
    const std::string_view field = comment.substr(start, end - start);
    start = end + 1;
    const size_t colon = field.find(':');
    // Only the first colon separates name from value, so `file:a:b` has the value `a:b`. A field
    // without a colon is skipped.
    if (colon == std::string_view::npos || field.substr(0, colon) != name) continue;
    if (found) return std::nullopt;
    found = std::string(field.substr(colon + 1));
  }
  return found;
}

std::optional<std::string> check_release_binding(std::string_view comment, std::string_view offered_version,
                                                 std::string_view running_version, std::string_view target) {
  const auto signed_version = trusted_comment_field(comment, "version");
  const auto signed_target = trusted_comment_field(comment, "target");
  if (!signed_version || !signed_target) return std::string(kUnboundRelease);
  const auto version = parse_semver(*signed_version);
  if (!version) return std::string(kUnboundRelease);

  const auto offered = parse_semver(offered_version);
  // Versions are compared by precedence, not as text, so a signed 3.2.0+5 matches an offered
  // 3.2.0.
  if (!offered || compare_semver(*version, *offered) != 0) {
    return "the update was signed as version " + *signed_version + ", not as the offered " +
           std::string(offered_version);
  }
  const auto running = parse_semver(running_version);
  // An equal version is refused as well, and so is everything when the running version cannot be
  // parsed.
  if (!running || compare_semver(*version, *running) <= 0) {
    return "the update was signed as version " + *signed_version + ", which is not newer than the running " +
           std::string(running_version);
  }
  if (*signed_target != target) {
    return "the update was signed for " + *signed_target + ", not for " + std::string(target);
  }
  return std::nullopt;
}

}  // namespace chronodeck::update
