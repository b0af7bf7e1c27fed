#pragma once
// The active log file and its rotation. Records are appended whole: a record
// that would push a non-empty file over the limit first moves the file aside
// under its UTC rotation time, and only the newest rotated files are kept.
// Not thread-safe by itself; the log keeps it behind its mutex.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace chronodeck::log {

class RotatingLogFile {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  static constexpr std::uint64_t kDefaultLimit = 5'000'000;
  static constexpr std::size_t kDefaultKeep = 3;

  explicit RotatingLogFile(std::filesystem::path folder, std::string stem = "Chronodeck",
                           std::uint64_t limit = kDefaultLimit, std::size_t keep = kDefaultKeep,
                           Clock clock = &std::chrono::system_clock::now);
  ~RotatingLogFile();
  RotatingLogFile(const RotatingLogFile&) = delete;
  RotatingLogFile& operator=(const RotatingLogFile&) = delete;

  // Creates the folder and its missing parents (user-only; an existing folder
  // must be this user's, create_own_private_folders), opens "<stem>.log"
  // for appending (user-only; anything but a regular file is refused), rotates it when it already holds `limit` bytes
  // or more, and removes rotated files beyond `keep`. An error text on failure.
  std::optional<std::string> open();

  // Appends one record. A record the disk takes only in part is cut back
  // (or, failing that, its line is ended before the next record), so records
  // never run into each other. When the file cannot be rotated the record still goes
  // into the current file and the failure comes back; when no file is open
  // (a failed rotation could not create the new one) opening is retried first.
  std::optional<std::string> write(std::string_view record);

  std::filesystem::path active_path() const;
  // Bytes in the active file as this object counts them.
  std::uint64_t size() const { return size_; }
  bool is_open() const { return fd_ >= 0; }

 private:
  std::optional<std::string> open_active();
  std::optional<std::string> rotate();
  std::optional<std::string> remove_old_rotated(std::size_t keep);

  std::filesystem::path folder_;
  std::string stem_;
  std::uint64_t limit_;
  std::size_t keep_;
  Clock clock_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  // A record was written in part and could not be cut back.
  bool torn_ = false;
};

// Creates `folder` and every missing parent with user-only access (0700).
// Parents that already exist are left as they are; `folder` itself, when it
// exists as a real folder of this user's, is made user-only.
std::optional<std::string> create_private_folders(const std::filesystem::path& folder);

// As create_private_folders, for a folder the program writes its own files in
// (the log, the tray's icon): `folder` must also be this user's. It may be
// reached through a link, as a user may have moved it; a folder of another
// user's is refused, since that user could read what goes in.
std::optional<std::string> create_own_private_folders(const std::filesystem::path& folder);

}  // namespace chronodeck::log
