/*
 * Positions the overlay windows from the display the strip is on and adjusts their stacking and
 * input behaviour; apart from the strip at start-up, a missing window is skipped.
 */
#include "windows/overlay_setup.h"

#include <algorithm>

#include "platform/host.h"

namespace chronodeck::windows {

// A window wider than the display starts at 0, so its left edge stays visible.
double centred_x(double logical_width, double width) { return std::max((logical_width - width) * 0.5, 0.0); }

std::optional<std::string> place_overlays_at_start(platform::Host& host) {
  platform::Window* strip = host.window("strip");
  if (!strip) return std::string("strip window");
  if (auto display = strip->current_display(); display && display->scale > 0) {
    // A width of 3840 at scale 2 gives 1920, which puts the strip at (1920 - 760) / 2 = 580.
    const double logical_width = display->width / display->scale;
    // Counted from the virtual-screen origin; the page re-places them on the preferred display.
    strip->set_position_logical(centred_x(logical_width, 760), 0);
    if (auto* hotspot = host.window("hotspot")) hotspot->set_position_logical(centred_x(logical_width, 120), 0);
    if (auto* panel = host.window("panel")) panel->set_position_logical(centred_x(logical_width, 580), 0);
  }
  // Done even when no display was found.
  strip->set_click_through(true);
  return std::nullopt;
}

void make_alert_passive(platform::Host& host) {
  if (auto* alert = host.window("alert")) alert->make_passive_frame(kAlertFramePx);
}

void reassert_topmost_windows(platform::Host& host) {
  for (const char* label : {"strip", "hotspot", "panel", "alert"}) {
    if (auto* w = host.window(label)) {
      // Cleared first so that setting it again is a real change.
      w->set_always_on_top(false);
      w->set_always_on_top(true);
    }
  }
}

}  // namespace chronodeck::windows
