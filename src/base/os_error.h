#pragma once
// File and system failures as the page sees them: the system's message
// followed by " (os error <code>)", e.g. "Connection reset by peer (os error 104)".
#include <string>
#include <system_error>

namespace chronodeck::base {

inline std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}
// An errno value is a system error code.
inline std::string os_error_text(int errno_value) {
  return os_error_text(std::error_code(errno_value, std::system_category()));
}

}  // namespace chronodeck::base
