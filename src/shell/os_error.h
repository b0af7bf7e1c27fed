#pragma once
// File and system failures as the page sees them: the system's message
// followed by " (os error <code>)".
#include <string>
#include <system_error>

namespace app_lib {

inline std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}
inline std::string os_error_text(int errno_value) {
  return os_error_text(std::error_code(errno_value, std::generic_category()));
}

}  // namespace app_lib
