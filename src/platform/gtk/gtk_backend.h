#pragma once
// The desktop backend on GTK 3 and WebKitGTK: the GLib main loop, the X11
// display and the host of the web-view windows.
#include "platform/desktop.h"

namespace chronodeck::platform::gtk {

// Ten small views share one web process; none of them needs GPU paths or the
// accessibility bus. Each setting keeps a value the user exported. Call before
// GTK starts.
void apply_lean_web_engine_settings();

class GtkBackend final : public Backend {
 public:
  void take_process_signals(std::function<void()> on_request) override;
  std::optional<std::string> start_display(int& argc, char**& argv) override;
  std::string display_name() override;
  std::variant<std::unique_ptr<DesktopHost>, std::string> make_host(HostSetup setup) override;
  void run_event_loop() override;
};

}  // namespace chronodeck::platform::gtk
