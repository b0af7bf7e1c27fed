#include "platform/gtk/gtk_backend.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>

#include "config/build_settings.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/web_engine.h"

namespace chronodeck::platform::gtk {
namespace {

gboolean on_termination_request(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkBackend::take_process_signals(std::function<void()> on_request) {
  // A log line to a closed standard output must not end the process.
  signal(SIGPIPE, SIG_IGN);
  // The handler lives as long as the process: the sources are never removed.
  auto* handler = new std::function<void()>(std::move(on_request));
  for (int signum : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signum, on_termination_request, handler);
}

std::optional<std::string> GtkBackend::start_display(int& argc, char**& argv) {
  // Window placement and keep-above need X11; one web process without
  // accelerated compositing keeps ten views small.
  // Workaround: Wayland lets no client place its own windows or keep them
  // above others, so GTK runs on X11 (XWayland on a Wayland desktop). It can
  // go once the strips are layer-shell surfaces on Wayland.
  gdk_set_allowed_backends("x11");
  apply_lean_web_engine_settings();
  if (!gtk_init_check(&argc, &argv)) return std::string("cannot open the display");
  return std::nullopt;
}

std::string GtkBackend::display_name() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gdk_display_get_name(display) : "";
}

std::variant<std::unique_ptr<DesktopHost>, std::string> GtkBackend::make_host(HostSetup setup) {
  auto automation = decide_automation(setup.args, std::getenv("WEBKIT_INSPECTOR_SERVER"),
                                      std::getenv(kAutomationServerVariable), config::kReleaseBuild);
  if (automation.error) return *automation.error;
  if (const char* preload = std::getenv(kAutomationPreloadVariable); preload && automation.settings) {
    automation.settings->preload_script = preload;
  }
  // Running on with the page's storage in memory would lose the user's
  // settings silently at the end of the run: the start is refused instead,
  // before a host and its engine context are built for nothing.
  if (auto refused = prepare_page_storage(setup.data_dir)) return "the page's storage: " + *refused;
  auto host =
      std::make_unique<GtkHost>(setup.context, std::move(setup.page_files), setup.data_dir, automation.settings);
  if (host->storage_error()) return "the page's storage: " + *host->storage_error();
  return host;
}

void GtkBackend::run_event_loop() { gtk_main(); }

}  // namespace chronodeck::platform::gtk
