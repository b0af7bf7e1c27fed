#include "brix_http/response_head.h"

namespace chronodeck::brix_http {

void ResponseHead::take_line(std::string_view line) {
  if (complete_) return;  // trailers of a chunked body
  if (line.substr(0, 5) == "HTTP/") {
    // "HTTP/1.1 200 OK": the three digits after the first blank.
    const auto blank = line.find(' ');
    std::uint16_t code = 0;
    int digits = 0;
    for (std::size_t i = blank + 1; blank != std::string_view::npos && i < line.size() && digits < 3; ++i, ++digits) {
      if (line[i] < '0' || line[i] > '9') break;
      code = static_cast<std::uint16_t>(code * 10 + (line[i] - '0'));
    }
    status_ = digits == 3 ? code : 0;
    return;
  }
  if ((line == "\r\n" || line == "\n") && status_ >= 200) complete_ = true;
}

}  // namespace chronodeck::brix_http
