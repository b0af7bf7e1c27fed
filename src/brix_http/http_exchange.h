#pragma once
// One HTTP request on behalf of the page: any status comes back with its body;
// only a missing answer, or an unreadable body of a successful answer, is an
// error. Blocking: runs on a worker thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/arg_reader.h"
#include "base/json.h"

namespace chronodeck::brix_http {

struct HttpRequestArgs {
  std::string method;
  std::string url;
  TextMap headers;
  std::optional<std::string> body;
};

struct HttpResponse {
  std::uint16_t status = 0;
  std::string body;
};

// {"status": ..., "body": ...}, in that order.
Json to_json(const HttpResponse& response);

inline constexpr std::chrono::milliseconds kHttpTimeLimit{30'000};
inline constexpr std::size_t kMaxBodyBytes = 10'485'760;
inline constexpr const char* kBodyTooBigText = "response too big for into_string";

// Either the answer or the error text. `time_limit` covers the whole exchange:
// connecting, sending, the head and the body.
std::variant<HttpResponse, std::string> perform_http_request(const HttpRequestArgs& args,
                                                             std::chrono::milliseconds time_limit = kHttpTimeLimit);

}  // namespace chronodeck::brix_http
