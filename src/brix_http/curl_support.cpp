/*
 * Makes libcurl handles and header lists that free themselves. Library set-up happens on the first
 * call of make_curl_easy, so callers need no start-up step of their own.
 */
#include "brix_http/curl_support.h"

#include <mutex>

namespace chronodeck::brix_http {
namespace {

void ensure_curl_global_init() {
  // Worker threads may ask for their first handle at the same moment; the others wait here until
  // the one set-up has finished.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlEasy make_curl_easy() {
  ensure_curl_global_init();
  CurlEasy easy(curl_easy_init());
  if (!easy) return easy;
  CURL* h = easy.get();
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // Every request stands alone: no connection or cookie is kept between calls.
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  return easy;
}

CurlHeaderList to_curl_header_list(const std::vector<std::string>& lines) {
  curl_slist* list = nullptr;
  for (const auto& line : lines) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    // A failed append leaves the old list untouched and still ours to free. Empty `lines` also
    // give a null list.
    if (!grown) {
      curl_slist_free_all(list);
      return CurlHeaderList();
    }
    list = grown;
  }
  return CurlHeaderList(list);
}

std::string curl_failure_text(CURLcode code, const char* error_buffer) {
  if (error_buffer && error_buffer[0] != '\0') return error_buffer;
  return curl_easy_strerror(code);
}

}  // namespace chronodeck::brix_http
