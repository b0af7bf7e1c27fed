/*
 * Marks descriptors close-on-exec instead of closing them, so they keep working here until an exec
 * succeeds. One system call covers the range where possible; otherwise each descriptor is marked
 * by itself.
 */
#include "platform/linux/descriptors.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace chronodeck::platform {
namespace {

// F_GETFD fails for a number that is not open, which lets the fallback loop try every number.
void mark(int fd) {
  const int flags = ::fcntl(fd, F_GETFD);
  if (flags >= 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
}

// The open descriptors from `first` on; false when /proc cannot be read.
bool listed_descriptors(int first, std::vector<int>& out) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return false;
  const int own = ::dirfd(dir);
  while (const dirent* e = ::readdir(dir)) {
    int fd = -1;
    const char* end = e->d_name + std::strlen(e->d_name);
    auto [ptr, ec] = std::from_chars(e->d_name, end, fd);
    // The full-match test drops "." and "..". The listing's own descriptor is left out because
    // closedir ends it.
    if (ec == std::errc() && ptr == end && fd >= first && fd != own) out.push_back(fd);
  }
  ::closedir(dir);
  return true;
}

}  // namespace

void close_on_exec_one_by_one(int first) {
  std::vector<int> open;
  if (listed_descriptors(first, open)) {
    for (int fd : open) mark(fd);
    return;
  }
  rlimit limit{};
  long count = ::sysconf(_SC_OPEN_MAX);
  // An unlimited or huge limit would make the loop endless in practice, so the sysconf value
  // stands then.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < (1u << 30)) {
    count = static_cast<long>(limit.rlim_cur);
  }
  if (count <= 0) count = 1024;
  for (long fd = first; fd < count; ++fd) mark(static_cast<int>(fd));
}

void close_on_exec_from(int first) {
  if (::syscall(SYS_close_range, static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  close_on_exec_one_by_one(first);
}

}  // namespace chronodeck::platform
