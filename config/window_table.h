#pragma once
// The ten windows of the program. All exist from start-up to the end of the
// process; they are shown, hidden, moved and resized, never created later.
#include <optional>
#include <string>
#include <vector>

namespace chronodeck::config {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // relative to the app origin
  double width = 0;
  double height = 0;
  std::optional<double> x, y;
  std::optional<double> min_width, min_height;
  bool center = false;
  bool resizable = false;
  bool focus = false;
  bool visible = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool shadow = false;
  bool decorations = false;
  bool transparent = true;
  bool create = true;
  // A window the user may never open loads its page only when it is first
  // needed: at its first show, or when one of these events is emitted (its
  // page listens to them and gets the event once it does).
  bool page_on_demand = false;
  std::vector<std::string> page_opened_by;
};

// In table order: strip, hotspot, panel, finish, send, add, settings, update, alert, main.
std::vector<WindowConfig> window_table();

}  // namespace chronodeck::config
