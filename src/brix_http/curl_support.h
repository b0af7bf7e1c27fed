#pragma once
// Owned libcurl handles and the client's failure texts.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace chronodeck::brix_http {

struct CurlEasyCleanup {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyCleanup>;

struct CurlSlistCleanup {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, CurlSlistCleanup>;

// A fresh easy handle with the settings every connection of ours shares:
// no signals (worker threads), http and https only, no redirects followed,
// HTTP/1.1, certificate checks left on. Null when libcurl cannot make one.
CurlEasy make_curl_easy();

// Nothing when a line cannot be added (out of memory).
CurlHeaderList to_curl_header_list(const std::vector<std::string>& lines);

// libcurl's own text of a failure: the detailed message of the error buffer
// when there is one, its generic text otherwise.
std::string curl_failure_text(CURLcode code, const char* error_buffer);

}  // namespace chronodeck::brix_http
