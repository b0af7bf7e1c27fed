#pragma once
// Drives real windows for tests: runs the GLib loop until a condition holds,
// and calls the page bridge of a window from inside its page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/json.h"

namespace chronodeck::test_support {

// Iterates the main loop until `done` is true or `timeout` passes. True when done.
inline bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return true;
}

struct JsResult {
  bool done = false;
  std::string text;  // the script's JSON text, or the error message
  bool ok = false;
};

// Runs `body` as an async function in the page with `arg` (a JSON text) and
// returns the JSON text of its awaited result.
inline std::optional<std::string> run_in_page(WebKitWebView* view, const std::string& body, const Json& arg,
                                              std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
  JsResult result;
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "arg", g_variant_new_string(arg.dump().c_str()));
  const std::string wrapped = "const a = JSON.parse(arg); const r = await (async () => { " + body +
                              " })(); return JSON.stringify(r === undefined ? null : r);";
  GVariant* arguments = g_variant_ref_sink(g_variant_builder_end(&args));  // the engine only reads it
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, arguments, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* res, gpointer data) {
        auto* r = static_cast<JsResult*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), res, &error);
        r->done = true;
        if (!value) {
          r->text = error ? error->message : "error";
          if (error) g_error_free(error);
          return;
        }
        gchar* s = jsc_value_to_string(value);
        r->text = s ? s : "";
        r->ok = true;
        g_free(s);
        g_object_unref(value);
      },
      &result);
  g_variant_unref(arguments);
  if (!spin_until([&] { return result.done; }, timeout)) return std::nullopt;
  if (!result.ok) return "ERROR:" + result.text;
  return result.text;
}

// Invokes a command through the page's bridge; returns {"ok":..,"value"|"error":..}.
inline Json invoke_from_page(WebKitWebView* view, const std::string& cmd, const Json& args) {
  auto text = run_in_page(view,
                          "try { return { ok: true, value: await window.__CHRONODECK_IPC__.invoke(a.cmd, a.args) }; }"
                          " catch (e) { return { ok: false, error: e, isString: typeof e === 'string' }; }",
                          Json{{"cmd", cmd}, {"args", args}});
  if (!text) return Json{{"timeout", true}};
  if (text->rfind("ERROR:", 0) == 0) return Json{{"script_error", *text}};
  return Json::parse(*text);
}

}  // namespace chronodeck::test_support
