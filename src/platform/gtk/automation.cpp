/*
 * Decides whether a run may be remote controlled, and connects a WebDriver session to the
 * program's existing windows. The decision uses only its arguments and yields settings, an error
 * or neither. When settings exist, the host calls the hook-up on its web context, and the
 * session's signals then come back through two callbacks. A server address passes the loopback
 * check before it becomes part of the settings.
 */
#include "platform/gtk/automation.h"

#include <algorithm>
#include <regex>

#include "base/json.h"

namespace chronodeck::platform::gtk {
namespace {

bool is_loopback_host(const std::string& host) {
  static const std::regex ipv4_loopback(R"(127\.\d{1,3}\.\d{1,3}\.\d{1,3})");
  return host == "localhost" || host == "::1" || std::regex_match(host, ipv4_loopback);
}

// "http(s)://loopback[:port]" with no user, path, query or fragment; the
// address without trailing slashes, or nullopt.
std::optional<std::string> loopback_server(const std::string& text) {
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return std::nullopt;
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  const std::string path = g_uri_get_path(uri);
  const bool ok = (scheme == "http" || scheme == "https") && is_loopback_host(host) && !g_uri_get_userinfo(uri) &&
                  !g_uri_get_query(uri) && !g_uri_get_fragment(uri) &&
                  std::all_of(path.begin(), path.end(), [](char c) { return c == '/'; });
  g_uri_unref(uri);
  if (!ok) return std::nullopt;
  return text.substr(0, text.find_last_not_of('/') + 1);
}

}  // namespace

// Both fields empty means a normal run, an error means the start must be refused, and settings
// alone mean automation. The preload script is not filled in here; GtkBackend::make_host adds it
// afterwards.
AutomationDecision decide_automation(const std::vector<std::string>& args, const char* inspector_server,
                                     const char* server_variable, bool release_build) {
  // The search skips the program name in the first element; the min keeps the start within range
  // when the list is empty.
  const bool asked =
      std::find(args.begin() + std::min<size_t>(1, args.size()), args.end(), kAutomationArgument) != args.end();
  if (!asked || !inspector_server || !*inspector_server) return {};
  AutomationSettings settings;
  if (server_variable && *server_variable) {
    if (release_build) return {{}, std::string("a release build keeps its server address")};
    auto server = loopback_server(server_variable);
    if (!server) return {{}, std::string(kAutomationServerVariable) + " must be an http(s) loopback address"};
    settings.server_url = *server;
  }
  return {settings, std::nullopt};
}

std::string server_override_script(const std::string& server_url) {
  // The address goes in as a JSON string literal, never as source text.
  return "Object.defineProperty(window, '__CHRONODECK_BRIX_URL__', { value: " + Json(server_url).dump() +
         ", writable: false, configurable: false });";
}

void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> initial_view,
                      std::function<void()> on_session_end) {
  struct Handlers {
    std::function<WebKitWebView*()> initial_view;
    std::function<void()> on_session_end;
  };
  webkit_web_context_set_automation_allowed(context, TRUE);
  // The closure connected to the context owns this record and deletes it when it is destroyed. The
  // session's two handlers only borrow the same pointer.
  auto* handlers = new Handlers{std::move(initial_view), std::move(on_session_end)};
  auto on_started = +[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kAutomationBrowserName);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The session drives the windows that exist; it never opens one of its own.
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) {
                       return static_cast<Handlers*>(data)->initial_view();
                     }),
                     data);
    g_signal_connect(session, "will-close", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) {
                       static_cast<Handlers*>(data)->on_session_end();
                     }),
                     data);
  };
  g_signal_connect_data(
      context, "automation-started", G_CALLBACK(on_started), handlers,
      [](gpointer data, GClosure*) { delete static_cast<Handlers*>(data); }, GConnectFlags{});
}

}  // namespace chronodeck::platform::gtk
