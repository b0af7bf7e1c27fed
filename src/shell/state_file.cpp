#include "shell/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "base/utf8_text.h"

namespace chronodeck::shell {
namespace {

constexpr const char* kStateName = "state.json";
constexpr const char* kTempName = "state.json.tmp";

std::string too_large_text() {
  return "the state file is larger than " + std::to_string(kMaxStateFileBytes) + " bytes";
}

std::optional<StateFileError> write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return StateFileError{base::os_error_text(errno)};
    }
    done += static_cast<size_t>(n);
  }
  return std::nullopt;
}

// The folder itself may be reached through a link (a relocated configuration);
// the files in it are then opened relative to it, never through a link of their own.
base::UniqueFd open_folder(const std::filesystem::path& folder) {
  return base::UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

std::variant<std::optional<std::string>, StateFileError> read_state_file(const std::filesystem::path& folder) {
  const base::UniqueFd dir = open_folder(folder);
  if (!dir) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return StateFileError{base::os_error_text(errno)};
  }
  // Without blocking: a FIFO planted under the name must not hold the main
  // thread. Without following a link: one planted under the name would hand
  // the page whatever file it points at.
  const base::UniqueFd fd(::openat(dir.get(), kStateName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!fd) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    if (errno == ELOOP) return StateFileError{"the state file is a symbolic link"};
    return StateFileError{base::os_error_text(errno)};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return StateFileError{base::os_error_text(errno)};
  if (!S_ISREG(st.st_mode)) return StateFileError{"the state file is not a regular file"};
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxStateFileBytes) return StateFileError{too_large_text()};
  std::string content;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return StateFileError{base::os_error_text(errno)};
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
    if (content.size() > kMaxStateFileBytes) return StateFileError{too_large_text()};  // it grew while being read
  }
  if (!base::is_valid_utf8(content)) return StateFileError{"stream did not contain valid UTF-8"};
  return std::optional<std::string>{std::move(content)};
}

std::optional<StateFileError> write_state_file(const std::filesystem::path& folder, const std::string& text) {
  // What could never be read back is not written: the old state stays.
  if (text.size() > kMaxStateFileBytes) {
    return StateFileError{"the state is larger than " + std::to_string(kMaxStateFileBytes) +
                          " bytes and is not written"};
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return StateFileError{base::os_error_text(ec)};
  const base::UniqueFd dir = open_folder(folder);
  if (!dir) return StateFileError{base::os_error_text(errno)};
  struct stat dir_st {};
  if (::fstat(dir.get(), &dir_st) == 0 && dir_st.st_uid == ::geteuid() && (dir_st.st_mode & 077) != 0)
    (void)::fchmod(dir.get(), 0700);

  // A new file of our own every time: whatever is left at the temporary name
  // (an interrupted write, or a planted link) is removed, never written through.
  if (::unlinkat(dir.get(), kTempName, 0) != 0 && errno != ENOENT) return StateFileError{base::os_error_text(errno)};
  base::UniqueFd fd(::openat(dir.get(), kTempName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return StateFileError{base::os_error_text(errno)};
  // A write that fails half-way (a full disk) must not leave its part holding
  // the space the disk lacks: the temporary file goes, the old state stays.
  auto discard_temp = [&dir](StateFileError err) {
    (void)::unlinkat(dir.get(), kTempName, 0);
    return err;
  };
  if (auto err = write_all(fd.get(), text)) return discard_temp(std::move(*err));
  // The rename below must never expose a file whose bytes are not on the disk yet.
  if (::fsync(fd.get()) != 0) return discard_temp(StateFileError{base::os_error_text(errno)});
  if (::close(fd.release()) != 0) return discard_temp(StateFileError{base::os_error_text(errno)});
  if (::renameat(dir.get(), kTempName, dir.get(), kStateName) != 0) return StateFileError{base::os_error_text(errno)};
  // Make the rename itself durable.
  (void)::fsync(dir.get());
  return std::nullopt;
}

}  // namespace chronodeck::shell
