/*
 * Closes the descriptor it holds before taking over the next.
 */
#include "base/unique_fd.h"

#include <unistd.h>

namespace chronodeck::base {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace chronodeck::base
