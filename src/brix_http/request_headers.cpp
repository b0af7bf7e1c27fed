/*
 * Screens the method, headers and URL of a request and builds the header lines for libcurl. The
 * checks return an error text or nothing; curl_header_lines copies names and values just as they
 * are, so check_headers has to pass first.
 */
#include "brix_http/request_headers.h"

#include <algorithm>
#include <cstring>

#include "base/ascii.h"

namespace chronodeck::brix_http {
namespace {

bool is_tchar(char c) {
  if (base::is_ascii_alnum(c)) return true;
  // strchr also finds the string's own terminator, so without the first test a NUL would pass.
  return c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool has_line_break_or_nul(std::string_view text) {
  // The length is given because a plain literal would end at its NUL.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool page_gives(const TextMap& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return base::equals_ignoring_ascii_case(h.first, name); });
}

}  // namespace

bool is_http_token(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_tchar); }

std::optional<std::string> check_method(std::string_view method) {
  if (!is_http_token(method)) return std::string("invalid HTTP method");
  return std::nullopt;
}

std::optional<std::string> check_headers(const TextMap& headers) {
  for (const auto& [name, value] : headers) {
    if (!is_http_token(name)) return std::string("invalid HTTP header name");
    if (has_line_break_or_nul(value)) return std::string("invalid HTTP header value");
  }
  return std::nullopt;
}

std::optional<std::string> check_url(std::string_view url) {
  // libcurl reads the URL as a C string: a NUL would silently cut it short.
  if (url.find('\0') != std::string_view::npos) return std::string("URL using bad/illegal format or missing URL");
  return std::nullopt;
}

std::vector<std::string> curl_header_lines(const TextMap& headers, const HeaderPolicy& policy) {
  // With Accept leading and Expect suppressed, page headers X-A "1" and X-B "" give "Accept:
  // text/event-stream", "X-A: 1", "X-B;" and "Expect:", in that order.
  std::vector<std::string> lines;
  for (const auto& [name, value] : policy.leading) {
    if (!page_gives(headers, name)) lines.push_back(name + ": " + value);
  }
  for (const auto& [name, value] : headers) {
    lines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }
  // A name that the policy itself adds is skipped, since the bare "Name:" line would work against
  // it.
  for (const auto& name : policy.suppressed) {
    const bool added = std::any_of(policy.leading.begin(), policy.leading.end(),
                                   [&](const auto& h) { return base::equals_ignoring_ascii_case(h.first, name); });
    if (!added && !page_gives(headers, name)) lines.push_back(name + ":");
  }
  return lines;
}

}  // namespace chronodeck::brix_http
