/*
 * Closes an owned descriptor before replacing it, and formats system error numbers as message plus
 * number.
 */
#include "oauth/socket_support.h"

#include <unistd.h>

#include <system_error>

namespace app_lib::oauth {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

std::string os_error_text(int error_number) {
  return std::system_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace app_lib::oauth
