#pragma once
// The first, coarse placement of the overlays at start-up, and the topmost
// reassertion the tray offers.
#include <optional>
#include <string>

namespace chronodeck::platform {
class Host;
}

namespace chronodeck::windows {

// Logical x that centres a window of `width` on a display `logical_width` wide, never negative.
double centred_x(double logical_width, double width);

// Places strip, hotspot and panel at the top edge of the strip's display and
// makes the strip click-through. Returns an error text when the strip is missing.
std::optional<std::string> place_overlays_at_start(platform::Host& host);

void reassert_topmost_windows(platform::Host& host);

// Width of the alert's red frame, logical pixels.
inline constexpr int kAlertFramePx = 7;

// The alert window can never take the mouse or the focus, whatever its page
// does: it is made a passive frame once, right after it was created.
void make_alert_passive(platform::Host& host);

}  // namespace chronodeck::windows
