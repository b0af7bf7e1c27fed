#pragma once
// The deep-link hand-off: a URL of one of the program's schemes on a command
// line (the program's own at start, or one handed over by a second launch)
// becomes the current deep link. Nothing in the program acts on it yet.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chronodeck::shell {

// What a command-line argument is to the deep-link hand-off: no URL of the
// schemes (both empty), a deep link (`url`, its scheme written in lower case),
// or a URL of one of the schemes that is refused (`refusal`, why; it never
// quotes the link, which may carry codes or tokens). The scheme is compared
// without regard to case; the rest must be URL text as a browser hands it
// over: valid UTF-8, no spaces and no control characters (base::is_control_character).
struct DeepLinkArgument {
  std::optional<std::string> url;
  std::optional<std::string> refusal;
};
DeepLinkArgument examine_deep_link_argument(std::string_view arg, const std::vector<std::string>& schemes);

// The deep link in `arg`, nothing when it is none or is refused.
std::optional<std::string> parse_deep_link(std::string_view arg, const std::vector<std::string>& schemes);

// `args` (the program's path first) without the arguments that are deep links:
// a run started anew from them (the restart after an update) takes no link
// that an earlier run already took.
std::vector<std::string> without_deep_links(const std::vector<std::string>& args,
                                            const std::vector<std::string>& schemes);

class DeepLinks {
 public:
  explicit DeepLinks(std::vector<std::string> schemes);

  // Takes the first argument after the program's own path that is a deep link.
  // True when one was found; otherwise the current link stays as it was. Each
  // refused link met on the way is logged with its reason.
  bool take_from_arguments(const std::vector<std::string>& args);
  std::optional<std::string> current() const;
  const std::vector<std::string>& schemes() const { return schemes_; }

 private:
  const std::vector<std::string> schemes_;
  mutable std::mutex mutex_;
  std::optional<std::string> current_;
};

}  // namespace chronodeck::shell
