#include "log/log_line.h"

#include <gtest/gtest.h>

#include <chrono>

namespace chronodeck::log {
namespace {

using namespace std::chrono;

system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST(LogLine, RecordedLevelsAndTheirNames) {
  EXPECT_EQ(level_name(Level::Error), "ERROR");
  EXPECT_EQ(level_name(Level::Warn), "WARN");
  EXPECT_EQ(level_name(Level::Info), "INFO");
  EXPECT_EQ(level_name(Level::Debug), std::nullopt);
  EXPECT_EQ(level_name(Level::Trace), std::nullopt);
}

TEST(LogLine, DateTimeTargetLevelThenMessageInUtc) {
  struct Case {
    system_clock::time_point when;
    std::string_view level, target, message, expected;
  };
  const Case cases[] = {
      {utc(2026, 3, 3, 14, 5, 9), "INFO", "chronodeck::shell", "started",
       "[2026-03-03][14:05:09][chronodeck::shell][INFO] started\n"},
      // Zero padding everywhere, midnight as 00.
      {utc(2001, 1, 2, 0, 4, 5), "WARN", "t", "x", "[2001-01-02][00:04:05][t][WARN] x\n"},
      // A forwarded stack stays one line: its line breaks are written as escapes.
      {utc(2026, 12, 31, 23, 59, 59), "ERROR", "page", "Error: boom\n    at f (a.js:1:2)",
       "[2026-12-31][23:59:59][page][ERROR] Error: boom\\n    at f (a.js:1:2)\n"},
      // A server text cannot forge a record of its own; other control characters
      // become \x escapes, a tab stays.
      {utc(2026, 3, 3, 14, 5, 9), "WARN", "page", "bad\r\n[2026-03-03][14:05:09][x][ERROR] forged",
       "[2026-03-03][14:05:09][page][WARN] bad\\r\\n[2026-03-03][14:05:09][x][ERROR] forged\n"},
      {utc(2026, 3, 3, 14, 5, 9), "INFO", "t\nu", std::string_view("a\tb\x01\x1b[31m\x7f\0z", 12),
       "[2026-03-03][14:05:09][t\\nu][INFO] a\tb\\x01\\x1b[31m\\x7f\\x00z\n"},
      {utc(2026, 3, 3, 14, 5, 9), "INFO", "", "", "[2026-03-03][14:05:09][][INFO] \n"},
      // Line ends outside ASCII (NEL, the line and paragraph separators) cannot
      // start a record either, nor can a direction override or isolate make a
      // viewer show the text as one; C1 controls go the same way.
      {utc(2026, 3, 3, 14, 5, 9), "WARN", "page",
       "a\xC2\x85[x][ERROR] b\xE2\x80\xA8"
       "c\xE2\x80\xA9"
       "d\xE2\x80\xAE]RORRE[\xE2\x80\xAC"
       "e\xE2\x81\xA6"
       "f\xE2\x81\xA9\xC2\x9B"
       "31m",
       "[2026-03-03][14:05:09][page][WARN] a\\u0085[x][ERROR] b\\u2028c\\u2029d\\u202e]RORRE[\\u202ce\\u2066f\\u2069"
       "\\u009b31m\n"},
      {utc(2026, 3, 3, 14, 5, 9), "INFO", "t\xE2\x80\xAEu", "x", "[2026-03-03][14:05:09][t\\u202eu][INFO] x\n"},
      // Other text outside ASCII stays as it is, and so do bytes that are no UTF-8.
      {utc(2026, 3, 3, 14, 5, 9), "INFO", "t", "P\xC5\x99\xC3\xADli\xC5\xA1 \xE2\x80\x8E\xF0\x9F\x98\x80 \x85\xFF",
       "[2026-03-03][14:05:09][t][INFO] P\xC5\x99\xC3\xADli\xC5\xA1 \xE2\x80\x8E\xF0\x9F\x98\x80 \x85\xFF\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_line(c.when, c.level, c.target, c.message), c.expected);
}

TEST(LogLine, SubSecondsAreCutNotRounded) {
  const auto when = utc(2026, 3, 3, 23, 59, 59) + milliseconds{999};
  EXPECT_EQ(format_line(when, "INFO", "t", "m"), "[2026-03-03][23:59:59][t][INFO] m\n");
  EXPECT_EQ(rotation_stamp(when), "2026-03-03_23-59-59");
}

TEST(LogLine, RotationStampIsUtcWithHyphens) {
  EXPECT_EQ(rotation_stamp(utc(2026, 3, 3, 14, 5, 9)), "2026-03-03_14-05-09");
  EXPECT_EQ(rotation_stamp(utc(2030, 11, 20, 7, 0, 0)), "2030-11-20_07-00-00");
}

}  // namespace
}  // namespace chronodeck::log
