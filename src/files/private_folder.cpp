/*
 * Makes a folder that only the current user can enter, or accepts an existing one after checking
 * it. Success returns nothing and failure an error text; wider permissions are narrowed, while a
 * link, a non-folder or another user's folder is refused.
 */
#include "files/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "log/log_file.h"

namespace chronodeck::files {

std::optional<std::string> make_private_folder(const std::filesystem::path& folder) {
  const std::string name = folder.string();
  if (::mkdir(folder.c_str(), 0700) != 0) {
    int err = errno;
    // ENOENT means a parent is missing, so the parents are made first and mkdir is tried once
    // more.
    if (err == ENOENT && folder.has_parent_path()) {
      if (auto failed = log::create_private_folders(folder.parent_path())) return failed;
      err = ::mkdir(folder.c_str(), 0700) == 0 ? 0 : errno;
    }
    if (err != 0 && err != EEXIST) return "cannot create the folder " + name + ": " + base::os_error_text(err);
  }
  // Checked and closed through one handle, so what is checked is what is closed.
  const base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    // Saved at once, because lstat below may overwrite errno.
    const int err = errno;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
      return "the folder " + name + " is a symbolic link; it is not used";
    if (err == ENOTDIR) return "the folder " + name + " is not a folder";
    return "cannot open the folder " + name + ": " + base::os_error_text(err);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return "cannot inspect the folder " + name + ": " + base::os_error_text(errno);
  if (st.st_uid != ::geteuid()) return "the folder " + name + " belongs to another user; it is not used";
  // Mode 0755 leaves 055 under the mask and is narrowed to 0700; 0700 leaves 0 and is not touched.
  if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0700) != 0)
    return "the folder " + name + " is open to other users and cannot be closed: " + base::os_error_text(errno);
  return std::nullopt;
}

}  // namespace chronodeck::files
