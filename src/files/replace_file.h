#pragma once
// Replacing a file so that readers see either the old or the whole new
// content, never a part: a new file beside it (a name no one can guess or
// plant), filled, given its rights, flushed to disk, renamed over the target.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace chronodeck::files {

// An error text ("<system message> (os error <code>)") when it failed; the
// target is then as it was and no temporary file is left.
std::optional<std::string> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode);

// The name of the new file beside `target` before its unique six letters or
// digits: what a replacement killed before its rename leaves behind.
std::string replacement_name_prefix(const std::filesystem::path& target);

// How many letters or digits follow that prefix.
inline constexpr std::size_t kReplacementUniqueLength = 6;

}  // namespace chronodeck::files
