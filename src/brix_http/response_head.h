#pragma once
// Follows the header lines libcurl reports, so that a failure after the
// answer's head (a body that breaks off or is too big) can be told apart from
// a failure to get any answer. Interim 1xx heads are passed over.
#include <cstdint>
#include <string_view>

namespace chronodeck::brix_http {

class ResponseHead {
 public:
  void take_line(std::string_view line);
  bool complete() const { return complete_; }
  std::uint16_t status() const { return status_; }

 private:
  std::uint16_t status_ = 0;
  bool complete_ = false;
};

}  // namespace chronodeck::brix_http
