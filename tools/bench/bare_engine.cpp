// The benchmarks' reference: ten web views of the program's own engine
// settings doing only what any such program must. One 480 x 24 strip view
// repaints a clock every second; nine hidden views hold an empty page. The
// clock formats with one formatter made once: a locale formatter made at every
// tick (toLocaleTimeString) holds engine memory the collector does not see, and
// the reference then grew by some 3 MB a minute, which flattered the program's
// figures at five minutes. With
// --push-state it also sends a 6 KB state object into each hidden view every
// second (one script call per view: JSON.parse and one text write).
// Usage: bare_engine <data folder> [--push-state]
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/gtk/web_engine.h"

namespace {

using chronodeck::platform::gtk::new_page_view;
using chronodeck::platform::gtk::new_web_context;

constexpr int kViews = 10;

constexpr const char* kStripPage =
    "<!doctype html><html><body style='margin:0;font:13px sans-serif;color:#eee'><div id=c></div><script>"
    "const c = document.getElementById('c');"
    "const clock = new Intl.DateTimeFormat(undefined, { timeStyle: 'medium' });"
    "const tick = () => { c.textContent = clock.format(new Date()); };"
    "tick(); setInterval(tick, 1000);"
    "</script></body></html>";

constexpr const char* kHiddenPage =
    "<!doctype html><html><body><div id=s></div><script>"
    "window.take = (text) => { const state = JSON.parse(text);"
    " document.getElementById('s').textContent = String(state.n); };"
    "</script></body></html>";

constexpr const char* kTakeScript = "window.take(p);";

struct Bench {
  std::vector<WebKitWebView*> hidden;
  std::string state;
  int n = 0;
};

std::string state_text(int n) {
  std::string rows;
  while (rows.size() < 6000)
    rows += R"({"id":"r)" + std::to_string(rows.size()) + R"(","held":1234,"status":"active"},)";
  rows.pop_back();
  return R"({"n":)" + std::to_string(n) + R"(,"rows":[)" + rows + "]}";
}

gboolean push_state(gpointer data) {
  auto* bench = static_cast<Bench*>(data);
  bench->state = state_text(++bench->n);
  for (WebKitWebView* view : bench->hidden) {
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "p", g_variant_new_string(bench->state.c_str()));
    GVariant* arguments = g_variant_ref_sink(g_variant_builder_end(&args));
    webkit_web_view_call_async_javascript_function(view, kTakeScript, -1, arguments, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr);
    g_variant_unref(arguments);
  }
  return G_SOURCE_CONTINUE;
}

GtkWidget* transparent_window(int width, int height) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_widget_set_size_request(window, width, height);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) gtk_widget_set_visual(window, rgba);
  gtk_widget_set_app_paintable(window, TRUE);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  chronodeck::platform::gtk::apply_lean_web_engine_settings();
  gtk_init(&argc, &argv);
  if (argc < 2) {
    g_printerr("usage: bare_engine <data folder> [--push-state]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool push = argc > 2 && std::string(argv[2]) == "--push-state";
  const std::string data = folder + "/webview", cache = folder + "/webview-cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = new_web_context(manager);
  g_object_unref(manager);
  Bench bench;
  WebKitWebView* first = nullptr;
  const GdkRGBA transparent = {0, 0, 0, 0};
  for (int i = 0; i < kViews; ++i) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitWebView* view = new_page_view(context, first, content, false);
    g_object_unref(content);
    webkit_web_view_set_background_color(view, &transparent);
    GtkWidget* window = i == 0 ? transparent_window(480, 24) : transparent_window(480, 320);
    gtk_window_set_title(GTK_WINDOW(window), i == 0 ? "bare-strip" : "bare-hidden");
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    gtk_widget_realize(window);
    if (i == 0) {
      gtk_widget_show(window);
      first = view;
    } else {
      bench.hidden.push_back(view);
    }
    webkit_web_view_load_html(view, i == 0 ? kStripPage : kHiddenPage, "https://bare.invalid/");
  }
  if (push) g_timeout_add(1000, push_state, &bench);
  gtk_main();
  return 0;
}
