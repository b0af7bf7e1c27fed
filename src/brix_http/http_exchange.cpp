/*
 * Checks the page's request, sends it through a fresh libcurl handle and sorts the result. During
 * the transfer libcurl calls on_header and on_body, which fill one Exchange on the caller's stack.
 * Afterwards the collected head decides first whether there was an answer at all, and then the
 * status and the state of the body decide between a response and an error text.
 */
#include "brix_http/http_exchange.h"

#include "base/utf8_text.h"
#include "brix_http/curl_support.h"
#include "brix_http/request_headers.h"
#include "brix_http/response_head.h"

namespace chronodeck::brix_http {
namespace {

struct Exchange {
  ResponseHead head;
  std::string body;
  bool body_too_big = false;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  // Reporting the full size tells libcurl to carry on.
  ex->head.take_line(std::string_view(data, size * count));
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the body never exceeds the limit. libcurl has already unpacked
  // gzip here, so unpacked bytes are what count.
  if (ex->body.size() + n > kMaxBodyBytes) {
    ex->body_too_big = true;
    return 0;  // makes libcurl stop with a write error
  }
  ex->body.append(data, n);
  return n;
}

}  // namespace

Json to_json(const HttpResponse& response) {
  Json j = Json::object();
  j["status"] = response.status;
  j["body"] = response.body;
  return j;
}

std::variant<HttpResponse, std::string> perform_http_request(const HttpRequestArgs& args,
                                                             std::chrono::milliseconds time_limit) {
  // The first check that fails gives the error text, before any connection is made.
  if (auto bad = check_method(args.method)) return *bad;
  if (auto bad = check_url(args.url)) return *bad;
  if (auto bad = check_headers(args.headers)) return *bad;

  CurlEasy easy = make_curl_easy();
  if (!easy) return std::string(curl_easy_strerror(CURLE_FAILED_INIT));
  CURL* h = easy.get();

  // libcurl adds "Accept: */*" always, "Expect: 100-continue" for large bodies
  // and a form Content-Type with every body; the page's headers are the whole
  // set, so those are switched off. Host, Content-Length and the gzip request
  // stay libcurl's.
  HeaderPolicy policy;
  policy.suppressed = {"Accept", "Expect"};
  if (args.body) policy.suppressed.push_back("Content-Type");
  CurlHeaderList header_list = to_curl_header_list(curl_header_lines(args.headers, policy));
  if (!header_list) return std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY));

  // The handle keeps plain pointers to this buffer, to `ex` and to the header list, so all three
  // must outlive the transfer.
  char error_buffer[CURL_ERROR_SIZE] = {};
  Exchange ex;
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(h, CURLOPT_URL, args.url.c_str());
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(time_limit.count()));
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
  if (args.body) {
    // The explicit size lets a body contain zero bytes. libcurl does not copy the data, so
    // args.body must stay unchanged until the transfer ends.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(args.body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, args.body->data());
  }
  // Without this libcurl would wait for a body that an answer to HEAD does not have.
  if (args.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (args.method != "GET" || args.body) {
    // Replaces only the method word. A GET with a body needs it too, since setting the post fields
    // makes libcurl send POST.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, args.method.c_str());
  }

  const CURLcode rc = curl_easy_perform(h);
  easy.reset();  // the connection is closed before we answer

  // Without a complete head there is no status to report.
  if (!ex.head.complete()) return curl_failure_text(rc, error_buffer);

  const std::uint16_t status = ex.head.status();
  const bool read_ok = rc == CURLE_OK && !ex.body_too_big;
  if (read_ok) return HttpResponse{status, base::utf8_lossy(ex.body)};
  // An error status outweighs a body that could not be read: a 500 cut off halfway returns 500
  // with an empty body.
  if (status >= 400) return HttpResponse{status, std::string()};
  if (ex.body_too_big) return std::string(kBodyTooBigText);
  return curl_failure_text(rc, error_buffer);
}

}  // namespace chronodeck::brix_http
