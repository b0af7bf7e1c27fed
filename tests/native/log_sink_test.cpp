/*
 * Drives the log functions end to end: the tests capture standard output, write records through
 * the level helpers, close the file, then read it back and compare. The functions take no handle,
 * so the open file is state shared by every test in the process, and each test must leave it
 * closed. A test closes the file before it reads it, so that what it reads is complete. The
 * helpers here split that text into lines and check the stamp by shape, because the real time of a
 * record cannot be predicted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log/log.h"
#include "support/temp_dir.h"

namespace chronodeck::log {
namespace {

namespace fs = std::filesystem;

// The log file is closed before its folder goes.
struct TempDir : test_support::TempDir {
  TempDir() : test_support::TempDir("chronodeck-sink") {}
  // A derived destructor body runs before the base destructor, which gives the needed order even
  // when an ASSERT leaves a test early. Tests that closed the file themselves close it a second
  // time here.
  ~TempDir() { close_log_file(); }
};

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "[dddd-dd-dd][dd:dd:dd][" then the target, the level and the message.
bool has_stamp(std::string_view line) {
  static constexpr std::string_view kShape = "[dddd-dd-dd][dd:dd:dd][";
  if (line.size() < kShape.size()) return false;
  for (size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    // A 'd' in the shape asks for some digit and everything else must match exactly: index 1 may
    // hold 0 to 9, index 5 must be '-'. The ranges are not checked, so month 99 would pass.
    if (kShape[i] == 'd' ? !digit : line[i] != kShape[i]) return false;
  }
  return true;
}

TEST(LogSink, RecordsBeforeTheFileOpensGoToStandardOutputOnly) {
  TempDir dir;
  ::testing::internal::CaptureStdout();
  info("app", "before");
  ASSERT_EQ(open_log_file(dir.path / "logs"), std::nullopt);
  info("app", "after");
  close_log_file();
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_NE(out.find("[app][INFO] before\n"), std::string::npos);
  EXPECT_NE(out.find("[app][INFO] after\n"), std::string::npos);
  const std::string file = read_text(dir.path / "logs" / kLogFileName);
  EXPECT_EQ(file.find("before"), std::string::npos);
  EXPECT_NE(file.find("[app][INFO] after\n"), std::string::npos);
}

TEST(LogSink, FileAndStandardOutputGetTheSameLinesAndNoDebugOrTrace) {
  TempDir dir;
  ASSERT_EQ(open_log_file(dir.path), std::nullopt);
  ::testing::internal::CaptureStdout();
  write(Level::Trace, "t", "trace record");
  write(Level::Debug, "t", "debug record");
  info("t", "one");
  warn("t", "two");
  error("t", "three\n  at stack");
  const std::string out = ::testing::internal::GetCapturedStdout();
  close_log_file();

  const std::string file = read_text(dir.path / kLogFileName);
  EXPECT_EQ(out, file);
  // The word "record" occurs in the trace and debug messages alone, so one search covers both.
  EXPECT_EQ(file.find("record"), std::string::npos);
  // A multi-line message stays one record (its line break escaped).
  const auto lines = lines_of(file);
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(has_stamp(lines[i])) << lines[i];
  EXPECT_NE(lines[0].find("[t][INFO] one"), std::string::npos);
  EXPECT_NE(lines[1].find("[t][WARN] two"), std::string::npos);
  EXPECT_NE(lines[2].find("[t][ERROR] three\\n  at stack"), std::string::npos);
}

TEST(LogSink, AFolderThatCannotBeMadeIsReportedAndLoggingGoesOn) {
  TempDir dir;
  // A regular file stands where a parent folder would be needed, so making "file/logs" fails
  // whatever rights the test runs with.
  std::ofstream(dir.path / "file") << "x";
  const auto failure = open_log_file(dir.path / "file" / "logs");
  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
  ::testing::internal::CaptureStdout();
  info("t", "still here");
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("still here"), std::string::npos);
}

TEST(LogSink, RecordsFromManyThreadsNeverInterleave) {
  TempDir dir;
  ASSERT_EQ(open_log_file(dir.path), std::nullopt);
  constexpr int kThreads = 8, kRecords = 200;
  ::testing::internal::CaptureStdout();
  {
    // Each jthread joins in its destructor, so the end of this block is the point where all
    // records are written; capture and file may end only after it.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t] {
        const std::string message = "thread " + std::to_string(t) + " " + std::string(300, char('a' + t));
        for (int i = 0; i < kRecords; ++i) info("worker", message);
      });
  }
  ::testing::internal::GetCapturedStdout();
  close_log_file();

  const auto lines = lines_of(read_text(dir.path / kLogFileName));
  // 8 threads times 200 records gives 1600 lines; a lost or split record changes the count.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kRecords));
  for (const auto& line : lines) {
    ASSERT_TRUE(has_stamp(line)) << line.substr(0, 80);
    const auto rest = std::string_view(line).substr(std::string_view("[2026-03-03][14:05:09][").size());
    // "worker][INFO] thread " is 21 characters, so the thread number is the single character at
    // index 21, which holds for up to ten threads.
    ASSERT_EQ(rest.substr(0, 21), "worker][INFO] thread ") << line.substr(0, 80);
    const int t = rest[21] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line.substr(0, 80);
    // Comparing through to the end of the line catches foreign letters as well as text added or
    // missing: thread 2 must give exactly 300 times 'c'.
    ASSERT_EQ(rest.substr(22), " " + std::string(300, char('a' + t))) << line.substr(0, 80);
  }
}

}  // namespace
}  // namespace chronodeck::log
