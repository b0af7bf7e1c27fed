#pragma once
// The native log: records of level Info and above go to standard output and
// to the rotating log file once it is open. Safe to call from any thread.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace chronodeck::log {

enum class Level { Trace = 1, Debug = 2, Info = 3, Warn = 4, Error = 5 };

void write(Level level, std::string_view target, std::string_view message);

inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }

// The log folder inside the identifier's local data folder, and the active
// file in it; rotated files sit beside it as "Chronodeck_<UTC time>.log".
inline constexpr std::string_view kLogFolderName = "logs";
inline constexpr std::string_view kLogFileStem = "Chronodeck";
inline constexpr std::string_view kLogFileName = "Chronodeck.log";

// Creates `folder` when missing and opens the rotating log file in it, both
// user-only; from then on records go to the file as well as standard output.
// Until it is called records go to standard output only. An error text when
// the folder or the file cannot be made ready (start-up treats that as fatal).
std::optional<std::string> open_log_file(const std::filesystem::path& folder);

// Stops writing to the file; records go to standard output only again.
void close_log_file();

}  // namespace chronodeck::log
