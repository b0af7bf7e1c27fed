#pragma once
// What a release's signature binds its package to. The trusted comment (the
// part of a minisign signature that the key signs besides the file) holds
// tab-separated `name:value` fields: minisign's own (`timestamp`, `file`) and
// the release's `version` and `target` ("<target>-<arch>", as this program's
// endpoint address names them), for instance
//   timestamp:1760000000<TAB>file:chronodeck<TAB>version:3.2.0<TAB>target:linux-x86_64
// The endpoint's own `version` is unsigned: without this binding any file ever
// signed with the key (an older release, another architecture) could be
// offered as the newest one.
#include <optional>
#include <string>
#include <string_view>

namespace chronodeck::update {

// The value of field `name` in `comment`; nothing when it is missing or given
// more than once (an ambiguous comment vouches for nothing).
std::optional<std::string> trusted_comment_field(std::string_view comment, std::string_view name);

// Nothing when `comment` says the package is release `offered_version` for
// `target` and that version is newer than `running_version`; otherwise the
// reason, as the update's failure text.
std::optional<std::string> check_release_binding(std::string_view comment, std::string_view offered_version,
                                                 std::string_view running_version, std::string_view target);

inline constexpr const char* kUnboundRelease =
    "the update's signature does not name the version and target it was released for";

}  // namespace chronodeck::update
