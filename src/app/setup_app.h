#pragma once
// The setup step, run once after the windows exist: start-up placement of the
// overlays, strip click-through, the alert made a passive frame, the tray,
// then the presence thread.
#include <optional>
#include <string>

namespace app_lib::platform {
class Host;
}
namespace app_lib::presence {
class PresenceMonitor;
}

namespace app_lib {
// An error text ends start-up.
std::optional<std::string> setup_app(platform::Host& host, presence::PresenceMonitor& presence);
}  // namespace app_lib
