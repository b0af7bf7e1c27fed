#include "platform/gtk/app_wiring.h"

#include <cstdlib>

namespace chronodeck::platform::gtk {

// Workaround: WebKitGTK 4.1 reads these from the environment only; each can go
// once the engine offers it as a setting of the web context (compositing and
// the DMA-BUF renderer: WebKitGTK 6's hardware-acceleration policy on the
// context; the accessibility bus: a per-view switch).
void apply_lean_web_engine_settings() {
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  setenv("GDK_GL", "disable", 0);
  setenv("NO_AT_BRIDGE", "1", 0);
}

void route_commands(GtkHost& host, Application& app) {
  host.set_command_sink([&app](const std::string& caller, const std::string& name, const Json& args,
                               std::function<void(bool, const Json&)> answer) {
    app.dispatch(caller, name, args, [answer](const CommandOutcome& outcome) {
      answer(outcome.ok(), outcome.ok() ? outcome.json() : Json(outcome.error_text()));
    });
  });
}

}  // namespace chronodeck::platform::gtk
