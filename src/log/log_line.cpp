#include "log/log_line.h"

#include <cstdio>

#include "base/hex_digits.h"
#include "base/utf8_text.h"

namespace chronodeck::log {
namespace {

struct UtcFields {
  int year;
  unsigned month, day;
  long hour, minute, second;
};

UtcFields utc_fields(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto secs = floor<seconds>(when);
  const auto day = floor<days>(secs);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> hms{secs - day};
  return {static_cast<int>(ymd.year()),
          static_cast<unsigned>(ymd.month()),
          static_cast<unsigned>(ymd.day()),
          static_cast<long>(hms.hours().count()),
          static_cast<long>(hms.minutes().count()),
          static_cast<long>(hms.seconds().count())};
}

// Control characters are written as escapes, so a text from outside (a
// server's message, a page's record) can neither end its record early nor
// start, or through a direction override disguise itself as, what looks like a
// record of its own. A tab stays as it is; bytes that are no UTF-8 are kept.
void append_escaped(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = base::next_code_point(text, pos);
    if (!base::is_control_character(c) || c == '\t') {
      out.append(text.substr(start, pos - start));
    } else if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else if (c < 0x80) {
      out.append("\\x");
      base::append_hex_digits(out, c, 2, base::HexLetters::lower);
    } else {
      out.append("\\u");
      base::append_hex_digits(out, c, 4, base::HexLetters::lower);
    }
  }
}

}  // namespace

std::optional<std::string_view> level_name(Level level) {
  switch (level) {
    case Level::Error:
      return "ERROR";
    case Level::Warn:
      return "WARN";
    case Level::Info:
      return "INFO";
    case Level::Debug:
    case Level::Trace:
      break;
  }
  return std::nullopt;
}

std::string format_line(std::chrono::system_clock::time_point when, std::string_view level, std::string_view target,
                        std::string_view message) {
  const UtcFields t = utc_fields(when);
  char stamp[48];
  const int n = std::snprintf(stamp, sizeof stamp, "[%04d-%02u-%02u][%02ld:%02ld:%02ld][", t.year, t.month, t.day,
                              t.hour, t.minute, t.second);
  std::string line;
  line.reserve(static_cast<size_t>(n) + target.size() + level.size() + message.size() + 5);
  line.append(stamp, static_cast<size_t>(n));
  append_escaped(line, target);
  line.append("][");
  line.append(level);
  line.append("] ");
  append_escaped(line, message);
  line.push_back('\n');
  return line;
}

std::string rotation_stamp(std::chrono::system_clock::time_point when) {
  const UtcFields t = utc_fields(when);
  char stamp[40];
  const int n = std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u_%02ld-%02ld-%02ld", t.year, t.month, t.day, t.hour,
                              t.minute, t.second);
  return std::string(stamp, static_cast<size_t>(n));
}

}  // namespace chronodeck::log
