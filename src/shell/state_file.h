#pragma once
// The state file: one text the page hands over, kept byte for byte.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace chronodeck::shell {

// Far above any real state (a few kilobytes): a larger file is refused, not read.
inline constexpr std::uintmax_t kMaxStateFileBytes = 16 * 1024 * 1024;

struct StateFileError {
  std::string text;
};

// The file's text, nothing when it does not exist, or an error text (also for
// a symbolic link, anything else but a regular file, and a file over kMaxStateFileBytes).
std::variant<std::optional<std::string>, StateFileError> read_state_file(const std::filesystem::path& folder);
// Replaces the file atomically (temporary file, flush to disk, rename); user-only.
// A failed write removes its temporary file; only a failed rename leaves it,
// holding the new text.
// A text over kMaxStateFileBytes, which could never be read back, is refused
// and the file stays as it was.
std::optional<StateFileError> write_state_file(const std::filesystem::path& folder, const std::string& text);

}  // namespace chronodeck::shell
