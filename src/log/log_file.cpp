#include "log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "base/os_error.h"
#include "log/log_line.h"

namespace chronodeck::log {
namespace {

constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;

std::string failure(const std::string& what, const std::filesystem::path& path, int err) {
  return what + " " + path.string() + ": " + base::os_error_text(err);
}

// "YYYY-MM-DD_HH-MM-SS", exactly as rotation writes it.
bool is_rotation_stamp(std::string_view s) {
  static constexpr std::string_view kShape = "dddd-dd-dd_dd-dd-dd";
  if (s.size() != kShape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool digit = s[i] >= '0' && s[i] <= '9';
    if (kShape[i] == 'd' ? !digit : s[i] != kShape[i]) return false;
  }
  return true;
}

// The date-time part of a rotated file's name, or nothing for any other file
// (the active file, ".bak" files, anything the user put there).
std::optional<std::string> rotated_stamp(std::string_view name, std::string_view stem) {
  static constexpr std::string_view kExt = ".log";
  if (name.size() <= stem.size() + 1 + kExt.size()) return std::nullopt;
  if (name.substr(0, stem.size()) != stem || name[stem.size()] != '_') return std::nullopt;
  if (name.substr(name.size() - kExt.size()) != kExt) return std::nullopt;
  const auto stamp = name.substr(stem.size() + 1, name.size() - stem.size() - 1 - kExt.size());
  if (!is_rotation_stamp(stamp)) return std::nullopt;
  return std::string(stamp);
}

std::optional<std::string> write_all(int fd, std::string_view bytes, std::uint64_t& written) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::os_error_text(errno);
    }
    written += static_cast<std::uint64_t>(n);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

bool path_exists(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

}  // namespace

std::optional<std::string> create_private_folders(const std::filesystem::path& folder) {
  if (folder.empty()) return "cannot create the log folder: empty path";
  std::filesystem::path current;
  for (const auto& part : folder) {
    current /= part;
    if (part.empty()) continue;  // a trailing separator
    if (::mkdir(current.c_str(), kPrivateFolder) == 0) continue;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return failure("cannot create the folder", current, err == EEXIST ? ENOTDIR : err);
  }
  // The folder itself may be left from an older build with wider rights: when
  // it is a real folder of this user's, it becomes the user's alone.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
    (void)::chmod(folder.c_str(), kPrivateFolder);
  return std::nullopt;
}

std::optional<std::string> create_own_private_folders(const std::filesystem::path& folder) {
  if (auto failed = create_private_folders(folder)) return failed;
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return failure("cannot inspect the folder", folder, errno);
  if (st.st_uid != ::geteuid()) return "the folder " + folder.string() + " belongs to another user; it is not used";
  return std::nullopt;
}

RotatingLogFile::RotatingLogFile(std::filesystem::path folder, std::string stem, std::uint64_t limit, std::size_t keep,
                                 Clock clock)
    : folder_(std::move(folder)), stem_(std::move(stem)), limit_(limit), keep_(keep), clock_(std::move(clock)) {}

RotatingLogFile::~RotatingLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path RotatingLogFile::active_path() const { return folder_ / (stem_ + ".log"); }

std::optional<std::string> RotatingLogFile::open() {
  if (fd_ >= 0) return std::nullopt;
  if (auto err = create_own_private_folders(folder_)) return err;
  if (auto err = open_active()) return err;
  if (size_ >= limit_) {
    if (auto err = rotate()) return err;
  }
  return remove_old_rotated(keep_);
}

std::optional<std::string> RotatingLogFile::open_active() {
  const auto path = active_path();
  // Without blocking: opening a FIFO for writing would wait for a reader for ever.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, kPrivateFile);
  if (fd < 0) {
    // ENXIO: a FIFO that nobody reads.
    if (errno == ENXIO) return "cannot open the log file " + path.string() + ": not a regular file";
    return failure("cannot open the log file", path, errno);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return failure("cannot read the size of the log file", path, err);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return "cannot open the log file " + path.string() + ": not a regular file";
  }
  (void)::fcntl(fd, F_SETFL, O_APPEND);
  // A file left by an older build may be readable by others; the log is the user's alone.
  if ((st.st_mode & 077) != 0) (void)::fchmod(fd, kPrivateFile);
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return std::nullopt;
}

std::optional<std::string> RotatingLogFile::write(std::string_view record) {
  if (fd_ < 0) {
    if (auto err = open_active()) return err;
  }
  std::optional<std::string> rotation_failure;
  if (size_ > 0 && size_ + record.size() > limit_) {
    rotation_failure = rotate();
    if (fd_ < 0) return rotation_failure;
  }
  if (torn_) {
    // The end of the file is a record that could not be cut back: end its line.
    std::uint64_t ignored = 0;
    if (write_all(fd_, "\n", ignored)) return "cannot write the log file " + active_path().string();
    size_ += 1;
    torn_ = false;
  }
  const std::uint64_t record_start = size_;
  if (auto err = write_all(fd_, record, size_)) {
    // A full disk may take part of a record: cut the file back to the record's
    // start, so the next record never begins in the middle of this one.
    if (size_ != record_start) {
      if (::ftruncate(fd_, static_cast<off_t>(record_start)) == 0) {
        size_ = record_start;
      } else {
        torn_ = true;
      }
    }
    return "cannot write the log file " + active_path().string() + ": " + *err;
  }
  return rotation_failure;
}

std::optional<std::string> RotatingLogFile::rotate() {
  const auto active = active_path();
  std::optional<std::string> prune_failure;
  // The descriptor stays open until the new file exists: a rotation that fails
  // half-way leaves the log writable where it was.
  if (path_exists(active)) {
    prune_failure = remove_old_rotated(keep_ > 0 ? keep_ - 1 : 0);
    const auto rotated = folder_ / (stem_ + "_" + rotation_stamp(clock_()) + ".log");
    if (path_exists(rotated)) {
      auto backup = rotated;
      backup += ".bak";
      if (::rename(rotated.c_str(), backup.c_str()) != 0) return failure("cannot rename", rotated, errno);
    }
    if (::rename(active.c_str(), rotated.c_str()) != 0) return failure("cannot rotate", active, errno);
  }
  const int old_fd = std::exchange(fd_, -1);
  auto open_failure = open_active();
  if (old_fd >= 0) ::close(old_fd);
  if (open_failure) return open_failure;
  size_ = 0;
  torn_ = false;
  return prune_failure;
}

std::optional<std::string> RotatingLogFile::remove_old_rotated(std::size_t keep) {
  std::error_code ec;
  std::vector<std::pair<std::string, std::filesystem::path>> rotated;
  std::filesystem::directory_iterator it(folder_, ec);
  if (ec) return failure("cannot list the log folder", folder_, ec.value());
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (auto stamp = rotated_stamp(it->path().filename().string(), stem_)) rotated.emplace_back(*stamp, it->path());
  }
  if (ec) return failure("cannot list the log folder", folder_, ec.value());
  if (rotated.size() <= keep) return std::nullopt;
  std::sort(rotated.begin(), rotated.end());
  for (size_t i = 0; i + keep < rotated.size(); ++i) {
    if (::unlink(rotated[i].second.c_str()) != 0 && errno != ENOENT)
      return failure("cannot remove the old log file", rotated[i].second, errno);
  }
  return std::nullopt;
}

}  // namespace chronodeck::log
