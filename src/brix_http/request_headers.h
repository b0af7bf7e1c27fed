#pragma once
// Checks of what the page asks us to send, and the header lines handed to
// libcurl. A method or header that could smuggle a line break (or be cut at a
// NUL by the C interface) is refused before any connection is made.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/arg_reader.h"

namespace chronodeck::brix_http {

// An HTTP token (RFC 9110): one or more of the letters, digits and !#$%&'*+-.^_`|~.
bool is_http_token(std::string_view text);

// Error texts, or nothing when the request may be sent.
std::optional<std::string> check_method(std::string_view method);
std::optional<std::string> check_headers(const TextMap& headers);
std::optional<std::string> check_url(std::string_view url);

struct HeaderPolicy {
  // Sent before the page's headers unless the page gives a header of the same name.
  std::vector<std::pair<std::string, std::string>> leading;
  // libcurl defaults to switch off unless the page gives a header of the same name.
  std::vector<std::string> suppressed;
};

// The page's headers in their order (an empty value in libcurl's "Name;" form,
// since "Name:" would delete the header), with the policy's additions.
std::vector<std::string> curl_header_lines(const TextMap& headers, const HeaderPolicy& policy);

}  // namespace chronodeck::brix_http
