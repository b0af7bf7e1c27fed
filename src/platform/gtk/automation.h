#pragma once
// Remote control of the program's windows by WebKit's WebDriver, used by the
// program's own test flows. It is off unless the program is started with
// `--automation` *and* the driver's `WEBKIT_INSPECTOR_SERVER` is set, so a
// normal start never accepts a remote session.
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace chronodeck::platform::gtk {

inline constexpr const char* kAutomationArgument = "--automation";
// The application name a WebDriver session asks for as `browserName`.
inline constexpr const char* kAutomationBrowserName = "chronodeck";
// Under automation a development build may talk to a loopback test server
// given here instead of its compiled one.
inline constexpr const char* kAutomationServerVariable = "CHRONODECK_BRIX_URL";

// A script the test flow has every page run at document start, before the
// page's own (to watch a window whose page loads only when it is first
// shown). It gives a session nothing it could not do by running scripts.
inline constexpr const char* kAutomationPreloadVariable = "CHRONODECK_AUTOMATION_PRELOAD";

struct AutomationSettings {
  // The server address the pages use in place of the compiled one; empty keeps it.
  std::string server_url;
  std::string preload_script;  // empty: none
};

// Settings for an automated run, or nullopt for a normal one. `inspector_server`
// and `server_variable` are the environment's values (nullptr when unset).
// A server address that is not http(s) on a loopback address, or any address in
// a release build, is refused with an error text.
struct AutomationDecision {
  std::optional<AutomationSettings> settings;
  std::optional<std::string> error;
};
AutomationDecision decide_automation(const std::vector<std::string>& args, const char* inspector_server,
                                     const char* server_variable, bool release_build);

// The script that hands a page the server address of an automated run.
std::string server_override_script(const std::string& server_url);

// Lets a WebDriver session drive the context's views. Call before any view
// exists. `initial_view` answers the session's request for a browsing
// context; `on_session_end` runs when the session closes.
void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> initial_view,
                      std::function<void()> on_session_end);

}  // namespace chronodeck::platform::gtk
