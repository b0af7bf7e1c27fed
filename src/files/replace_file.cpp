/*
 * Fills a temporary file in the target's own folder and renames it over the target, so the swap is
 * a single step within one folder. Until that rename succeeds, a failure leaves the target
 * untouched.
 */
#include "files/replace_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"

namespace chronodeck::files {

std::string replacement_name_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + ".new-";
}

std::optional<std::string> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode) {
  std::string temp =
      (target.parent_path() / (replacement_name_prefix(target) + std::string(kReplacementUniqueLength, 'X'))).string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return base::os_error_text(errno);
  // The error number comes in as an argument because close and unlink may overwrite errno. `open`
  // is false once close has been called, even if it failed, so the descriptor is not closed twice.
  auto fail = [&](int err, bool open) {
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    return std::optional<std::string>(base::os_error_text(err));
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno, true);
    }
    done += static_cast<size_t>(n);
  }
  // Done before the rename, so the target's name never shows the 0600 rights mkostemp gives.
  if (::fchmod(fd, mode) != 0) return fail(errno, true);
  if (::fsync(fd) != 0) return fail(errno, true);
  if (::close(fd) != 0) return fail(errno, false);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno, false);
  // Make the rename itself durable.
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace chronodeck::files
