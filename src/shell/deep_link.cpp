#include "shell/deep_link.h"

#include <utility>

#include "base/ascii.h"
#include "base/utf8_text.h"
#include "log/log.h"

namespace chronodeck::shell {
namespace {}  // namespace

std::optional<std::string> parse_deep_link(std::string_view arg, const std::vector<std::string>& schemes) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  const auto colon = arg.find(':');
  if (colon == std::string_view::npos || colon == 0 || !base::is_ascii_alpha(arg[0])) return std::nullopt;
  const auto scheme = arg.substr(0, colon);
  for (char c : scheme)
    if (!base::is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;

  bool known = false;
  for (const auto& s : schemes) known = known || base::equals_ignoring_ascii_case(scheme, s);
  if (!known) return std::nullopt;

  const auto rest = arg.substr(colon + 1);
  for (char c : rest) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return std::nullopt;
  }
  if (!base::is_valid_utf8(rest)) return std::nullopt;

  std::string url;
  url.reserve(arg.size());
  url.append(base::ascii_lower(scheme));
  url.push_back(':');
  url.append(rest);
  return url;
}

DeepLinks::DeepLinks(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}

bool DeepLinks::take_from_arguments(const std::vector<std::string>& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (auto url = parse_deep_link(args[i], schemes_)) {
      {
        std::lock_guard lock(mutex_);
        current_ = std::move(url);
      }
      // The link may carry codes or tokens: its text stays out of the log.
      log::info("chronodeck::deep_link", "deep link received");
      return true;
    }
  }
  return false;
}

std::optional<std::string> DeepLinks::current() const {
  std::lock_guard lock(mutex_);
  return current_;
}

}  // namespace chronodeck::shell
