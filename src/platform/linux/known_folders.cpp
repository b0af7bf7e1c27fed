// XDG base directories stand in for the local and roaming application-data folders.
#include <cstdlib>

#include "platform/known_folders.h"

namespace chronodeck::platform {
namespace {

// Only an absolute value of the variable counts; an empty or relative one is treated as unset. The
// fallback joins home_relative to HOME, which must be absolute too: with HOME=/home/u, ".config"
// gives /home/u/.config.
std::optional<std::filesystem::path> xdg_dir(const char* variable, const char* home_relative) {
  if (const char* v = std::getenv(variable); v && *v == '/') return std::filesystem::path(v);
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::nullopt;
  return std::filesystem::path(home) / home_relative;
}

}  // namespace

// The path is only put together here; the folder is neither created nor checked for existence.
std::optional<std::filesystem::path> local_data_dir(std::string_view identifier) {
  auto base = xdg_dir("XDG_DATA_HOME", ".local/share");
  if (!base) return std::nullopt;
  return *base / std::string(identifier);
}

std::optional<std::filesystem::path> roaming_data_dir(std::string_view identifier) {
  auto base = xdg_dir("XDG_CONFIG_HOME", ".config");
  if (!base) return std::nullopt;
  return *base / std::string(identifier);
}

}  // namespace chronodeck::platform
