#pragma once
// The setup step, run once after the windows exist: start-up placement of the
// overlays, strip click-through, the alert made a passive frame, the tray,
// then the presence thread.
#include <optional>
#include <string>

namespace chronodeck::platform {
class Host;
}
namespace chronodeck::presence {
class PresenceMonitor;
}

namespace chronodeck::app {
// An error text ends start-up.
std::optional<std::string> setup_app(platform::Host& host, presence::PresenceMonitor& presence);
}  // namespace chronodeck::app
