/*
 * Parses semantic versions strictly and orders them by precedence. parse_semver peels the text
 * from the back: build metadata is checked and dropped, pre-release identifiers are kept as text,
 * and exactly three numbers must remain. compare_semver relies on that checking, because it
 * converts numeric identifiers without testing them again.
 */
#include "update/semver.h"

#include <charconv>

namespace chronodeck::update {
namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool identifier_chars(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Refuses leading zeros ("0" passes, "01" does not) and values too large for unsigned long long,
// which from_chars reports as an error.
std::optional<unsigned long long> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long long v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// Keeps empty pieces: "1..2" gives three and an empty text gives one. That is how "1.0.0-" and
// "1.0.0+" are refused, as their single identifier is empty.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<Semver> parse_semver(std::string_view text) {
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  // The plus is cut off before the dash is looked for, because build metadata may contain dashes:
  // "1.0.0+a-b" has no pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.'))
      if (!identifier_chars(id)) return std::nullopt;
    text = text.substr(0, plus);
  }
  Semver v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!identifier_chars(id) || (all_digits(id) && !number(id))) return std::nullopt;
      v.prerelease.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major, v.minor = *minor, v.patch = *patch;
  return v;
}

int compare_semver(const Semver& a, const Semver& b) {
  auto cmp = [](unsigned long long x, unsigned long long y) { return x < y ? -1 : x > y ? 1 : 0; };
  if (int c = cmp(a.major, b.major)) return c;
  if (int c = cmp(a.minor, b.minor)) return c;
  if (int c = cmp(a.patch, b.patch)) return c;
  // A release outranks its pre-releases.
  if (a.prerelease.empty() || b.prerelease.empty()) return cmp(b.prerelease.size(), a.prerelease.size());
  for (size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
    const std::string& x = a.prerelease[i];
    const std::string& y = b.prerelease[i];
    if (x == y) continue;
    const bool nx = all_digits(x), ny = all_digits(y);
    // Numbers compare by value, so beta.2 comes before beta.11, though as text it would come
    // after. std::stoull throws on overflow; parse_semver has already refused such identifiers.
    if (nx && ny) return cmp(std::stoull(x), std::stoull(y));
    // A numeric identifier ranks below one with letters or dashes: 1.0.0-1 precedes 1.0.0-alpha.
    if (nx != ny) return nx ? -1 : 1;
    return x < y ? -1 : 1;
  }
  // When all shared identifiers are equal the longer list ranks higher: beta precedes beta.1.
  return cmp(a.prerelease.size(), b.prerelease.size());
}

}  // namespace chronodeck::update
