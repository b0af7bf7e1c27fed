/*
 * Splits the line and copies the second piece, so the result does not depend on `line`.
 */
#include "oauth/redirect_request_line.h"

#include "base/utf8_text.h"

namespace chronodeck::oauth {

std::string request_target_of(std::string_view line) {
  const auto pieces = base::split_unicode_white_space(line);
  return pieces.size() >= 2 ? std::string(pieces[1]) : std::string();
}

}  // namespace chronodeck::oauth
