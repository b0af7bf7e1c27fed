#include "app/setup_app.h"

#include "log/log.h"
#include "platform/host.h"
#include "presence/presence_monitor.h"
#include "windows/overlay_setup.h"
#include "windows/tray_menu.h"

namespace chronodeck::app {

std::optional<std::string> setup_app(platform::Host& host, presence::PresenceMonitor& presence) {
  if (auto err = windows::place_overlays_at_start(host)) return err;
  windows::make_alert_passive(host);
  if (auto err = windows::create_tray(host)) return err;
  // Without the thread the program still works; it only reports no presence.
  if (auto err = presence.start()) log::warn("chronodeck::presence", *err);
  return std::nullopt;
}

}  // namespace chronodeck::app
