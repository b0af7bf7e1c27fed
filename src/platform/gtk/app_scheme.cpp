/*
 * Answers page requests for the program's own scheme from the page-file lookup it is given.
 * Registration ties a heap-allocated record, with the lookup and the policy text, to the web
 * context, and WebKit hands that record back with each request. A request is parsed, checked for
 * its host and looked up by path, then finished once: with the asset and its headers, or with a
 * short plain-text error.
 */
#include "platform/gtk/app_scheme.h"

#include <string>

#include "config/app_config.h"

namespace chronodeck::platform::gtk {
namespace {

// The lookup is borrowed while the policy text is copied, so the caller's csp pointer may go once
// registration returns.
struct SchemeData {
  const PageFiles* page_files;
  std::string csp;
};

void finish_error(WebKitURISchemeRequest* request, int status, const char* text) {
  // The stream owns this duplicate and releases it with g_free; the length -1 means the text ends
  // at its null byte.
  GInputStream* stream = g_memory_input_stream_new_from_data(g_strdup(text), -1, g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, -1);
  webkit_uri_scheme_response_set_status(response, status, text);
  webkit_uri_scheme_response_set_content_type(response, "text/plain");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto* scheme = static_cast<const SchemeData*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) {
    finish_error(request, 400, "Bad Request");
    return;
  }
  const char* host = g_uri_get_host(parsed);
  const bool own_host = host && std::string_view(host) == "localhost";
  std::string path = g_uri_get_path(parsed);
  g_uri_unref(parsed);
  if (!own_host) {
    finish_error(request, 404, "Not Found");
    return;
  }
  auto asset = (*scheme->page_files)(path);
  if (!asset) {
    finish_error(request, 404, "Not Found");
    return;
  }
  // The size is taken before the move leaves the asset's string unspecified. The bytes go to the
  // heap because WebKit may read the stream after this function has returned.
  const gssize size = static_cast<gssize>(asset->bytes.size());
  auto* bytes = new std::string(std::move(asset->bytes));
  GInputStream* stream = g_memory_input_stream_new_from_data(bytes->data(), size, [](gpointer) {});
  // The stream does not own the bytes; free them when the stream goes.
  g_object_set_data_full(G_OBJECT(stream), "bytes", bytes, [](gpointer p) { delete static_cast<std::string*>(p); });
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
  // This header set replaces every header of the response, the content type
  // included: without it, and with nosniff, WebKit drops style sheets and
  // module scripts.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", asset->mime_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", scheme->csp.c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response takes ownership of the headers here, so they are not released below with the
  // stream and the response.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const PageFiles& page_files, const char* csp) {
  auto* data = new SchemeData{&page_files, csp};
  const std::string scheme(config::kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, data,
                                         [](gpointer p) { delete static_cast<SchemeData*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace chronodeck::platform::gtk
