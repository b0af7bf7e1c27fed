/*
 * Recognises deep links among command-line arguments and keeps the latest one taken.
 * examine_deep_link_argument makes the whole decision; parse_deep_link and without_deep_links use
 * just its url, while take_from_arguments also logs the refusal. The mutex guards current_, so it
 * can be set and read from different threads; schemes_ is const and needs no lock.
 */
#include "shell/deep_link.h"

#include <utility>

#include "base/ascii.h"
#include "base/hex_digits.h"
#include "base/utf8_text.h"
#include "log/log.h"

namespace chronodeck::shell {
namespace {

constexpr const char* kTarget = "chronodeck::deep_link";

std::string code_point_name(char32_t c) {
  std::string name = "U+";
  base::append_hex_digits(name, c, 4, base::HexLetters::upper);
  return name;
}

}  // namespace

DeepLinkArgument examine_deep_link_argument(std::string_view arg, const std::vector<std::string>& schemes) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  const auto colon = arg.find(':');
  // The colon test comes first: finding one proves arg is not empty, so arg[0] may be read.
  if (colon == std::string_view::npos || colon == 0 || !base::is_ascii_alpha(arg[0])) return {};
  const auto scheme = arg.substr(0, colon);
  for (char c : scheme)
    if (!base::is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') return {};

  bool known = false;
  for (const auto& s : schemes) known = known || base::equals_ignoring_ascii_case(scheme, s);
  // An unknown scheme is no refusal: C:\file has the form of a URL with scheme C and, unless that
  // is listed, is passed over silently.
  if (!known) return {};

  const auto rest = arg.substr(colon + 1);
  // Has to precede the loop, which would see an ill-formed sequence as U+FFFD and let it through.
  if (!base::is_valid_utf8(rest)) return {std::nullopt, "it is not valid UTF-8"};
  for (std::size_t pos = 0; pos < rest.size();) {
    const char32_t c = base::next_code_point(rest, pos);
    if (c == ' ') return {std::nullopt, "it holds a space"};
    if (base::is_control_character(c)) return {std::nullopt, "it holds the control character " + code_point_name(c)};
  }

  std::string url;
  url.reserve(arg.size());
  url.append(base::ascii_lower(scheme));
  url.push_back(':');
  url.append(rest);
  return {std::move(url), std::nullopt};
}

std::optional<std::string> parse_deep_link(std::string_view arg, const std::vector<std::string>& schemes) {
  return examine_deep_link_argument(arg, schemes).url;
}

DeepLinks::DeepLinks(std::vector<std::string> schemes) : schemes_(std::move(schemes)) {}

std::vector<std::string> without_deep_links(const std::vector<std::string>& args,
                                            const std::vector<std::string>& schemes) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    // A refused link parses as nothing and is therefore kept.
    if (i == 0 || !parse_deep_link(args[i], schemes)) kept.push_back(args[i]);
  }
  return kept;
}

bool DeepLinks::take_from_arguments(const std::vector<std::string>& args) {
  // With a refused link followed by two good ones, the refusal is logged, the first good one is
  // stored and the last is not examined.
  for (size_t i = 1; i < args.size(); ++i) {
    auto argument = examine_deep_link_argument(args[i], schemes_);
    if (argument.refusal) log::warn(kTarget, "deep link refused: " + *argument.refusal);
    if (argument.url) {
      {
        std::lock_guard lock(mutex_);
        current_ = std::move(argument.url);
      }
      // The link may carry codes or tokens: its text stays out of the log.
      log::info(kTarget, "deep link received");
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
