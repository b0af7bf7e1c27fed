#pragma once
// The form of one log record, shared by the file and standard output:
// "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message\n", in UTC.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "log/log.h"

namespace chronodeck::log {

// "ERROR", "WARN" or "INFO"; nothing for Debug and Trace, which are never recorded.
std::optional<std::string_view> level_name(Level level);

// The whole record with its line break. The message is kept as it is, line
// breaks included, so a forwarded stack trace stays one record.
std::string format_line(std::chrono::system_clock::time_point when, std::string_view level, std::string_view target,
                        std::string_view message);

// "YYYY-MM-DD_HH-MM-SS" in UTC: the time part of a rotated file's name.
std::string rotation_stamp(std::chrono::system_clock::time_point when);

}  // namespace chronodeck::log
