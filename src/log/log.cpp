#include "log/log.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>

#include "log/log_file.h"
#include "log/log_line.h"

namespace chronodeck::log {
namespace {

struct Sink {
  std::mutex mutex;
  std::unique_ptr<RotatingLogFile> file;
  // The file's failure last shown on standard error, so a full disk is reported
  // once rather than with every record.
  std::string reported_failure;
};

Sink& sink() {
  // Never destroyed: threads may still log while the process exits.
  static Sink* instance = new Sink;
  return *instance;
}

}  // namespace

void write(Level level, std::string_view target, std::string_view message) {
  const auto name = level_name(level);
  if (!name) return;
  try {
    Sink& s = sink();
    std::lock_guard lock(s.mutex);
    const std::string line = format_line(std::chrono::system_clock::now(), *name, target, message);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (!s.file) return;
    if (auto failure = s.file->write(line)) {
      if (*failure != s.reported_failure) {
        std::fprintf(stderr, "log file: %s\n", failure->c_str());
        s.reported_failure = std::move(*failure);
      }
    } else {
      s.reported_failure.clear();
    }
  } catch (...) {
    // Logging must never take its caller down; out of memory loses the record.
  }
}

std::optional<std::string> open_log_file(const std::filesystem::path& folder) {
  auto file = std::make_unique<RotatingLogFile>(folder, std::string(kLogFileStem));
  if (auto failure = file->open()) return failure;
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  s.file = std::move(file);
  s.reported_failure.clear();
  return std::nullopt;
}

void close_log_file() {
  Sink& s = sink();
  std::lock_guard lock(s.mutex);
  s.file.reset();
}

}  // namespace chronodeck::log
