#pragma once
// The desktop backend on GTK 3 and WebKitGTK: the GLib main loop, the X11
// display and the host of the web-view windows.
#include "platform/desktop.h"

namespace chronodeck::platform::gtk {

class GtkBackend final : public Backend {
 public:
  void take_process_signals(std::function<void()> on_request) override;
  std::optional<std::string> start_display(int& argc, char**& argv) override;
  std::string display_name() override;
  std::variant<std::unique_ptr<DesktopHost>, std::string> make_host(HostSetup setup) override;
  void run_event_loop() override;
};

}  // namespace chronodeck::platform::gtk
