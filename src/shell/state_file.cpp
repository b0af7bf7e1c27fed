#include "shell/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/os_error.h"
#include "base/utf8_text.h"

namespace chronodeck::shell {
namespace {

constexpr const char* kStateName = "state.json";
constexpr const char* kTempName = "state.json.tmp";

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

}  // namespace

std::variant<std::optional<std::string>, StateFileError> read_state_file(const std::filesystem::path& folder) {
  const auto path = folder / kStateName;
  // Without blocking: a FIFO planted under the name must not hold the main thread.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return StateFileError{base::os_error_text(errno)};
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return StateFileError{base::os_error_text(err)};
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return StateFileError{"the state file is not a regular file"};
  }
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxStateFileBytes) {
    ::close(fd);
    return StateFileError{"the state file is larger than " + std::to_string(kMaxStateFileBytes) + " bytes"};
  }
  std::string content;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return StateFileError{base::os_error_text(err)};
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
    if (content.size() > kMaxStateFileBytes) {  // it grew while being read
      ::close(fd);
      return StateFileError{"the state file is larger than " + std::to_string(kMaxStateFileBytes) + " bytes"};
    }
  }
  ::close(fd);
  if (!base::is_valid_utf8(content)) return StateFileError{"stream did not contain valid UTF-8"};
  return std::optional<std::string>{std::move(content)};
}

std::optional<StateFileError> write_state_file(const std::filesystem::path& folder, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return StateFileError{base::os_error_text(ec)};
  ::chmod(folder.c_str(), 0700);

  const auto temp = folder / kTempName;
  // A new file of our own every time: whatever is left at the temporary name
  // (an interrupted write, or a planted link) is removed, never written through.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return StateFileError{base::os_error_text(errno)};
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return StateFileError{base::os_error_text(errno)};
  if (auto err = write_all(fd, text)) {
    ::close(fd);
    return err;
  }
  // The rename below must never expose a file whose bytes are not on the disk yet.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return StateFileError{base::os_error_text(err)};
  }
  if (::close(fd) != 0) return StateFileError{base::os_error_text(errno)};
  if (::rename(temp.c_str(), (folder / kStateName).c_str()) != 0) return StateFileError{base::os_error_text(errno)};
  // Make the rename itself durable.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace chronodeck::shell
