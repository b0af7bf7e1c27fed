#include "config/window_table.h"

namespace chronodeck::config {
namespace {

struct Row {
  const char* label;
  const char* title;
  double width, height;
  bool positioned;               // created at 0, 0
  double min_width, min_height;  // 0: none
  bool center, resizable, focus, visible, on_top, skip_taskbar, shadow;
};

// label, title, size, at 0,0, min size, center, resizable, focus, visible, alwaysOnTop, skipTaskbar, shadow
constexpr Row kRows[] = {
    {"strip", "Chronodeck", 760, 24, true, 0, 0, false, false, false, true, true, true, false},
    {"hotspot", "hotspot", 120, 3, true, 0, 0, false, false, false, true, true, true, false},
    {"panel", "panel", 580, 340, true, 0, 0, false, false, false, false, true, true, false},
    {"finish", "Odeslat tento úkol", 480, 420, true, 0, 0, true, false, true, false, true, true, false},
    {"send", "Odeslat do worklogů", 820, 560, true, 0, 0, true, false, true, false, true, true, false},
    {"add", "Přidat požadavek", 1320, 720, false, 720, 480, true, true, true, false, false, false, false},
    {"settings", "Nastavení", 480, 560, true, 0, 0, true, false, true, false, false, true, false},
    {"update", "Nová verze", 440, 220, true, 0, 0, true, false, true, false, true, true, false},
    {"alert", "alert", 100, 100, true, 0, 0, false, false, false, false, true, true, false},
    {"main", "Chronodeck", 900, 640, false, 560, 420, true, true, true, false, false, false, true},
};

// Windows whose page loads at its first show or opening event: the dialogs
// and the settings, most days never opened; the alert, woken by the owner's
// first word that the alert is due; the main window, woken also by the tray's
// reset of positions, which shows it. Each page loaded holds one to four
// megabytes of the web process.
struct OnDemand {
  const char* label;
  std::vector<std::string> opened_by;
};
const OnDemand kPagesOnDemand[] = {
    {"finish", {"open-finish"}},    {"send", {"open-send"}},          {"add", {"open-add"}}, {"settings", {}},
    {"alert", {"vx:alert-needed"}}, {"main", {"vx:reset-positions"}},
};

}  // namespace

std::vector<WindowConfig> window_table() {
  std::vector<WindowConfig> out;
  out.reserve(std::size(kRows));
  for (const Row& r : kRows) {
    WindowConfig w;
    w.label = r.label;
    w.title = r.title;
    w.url = std::string("index.html?win=") + r.label;
    w.width = r.width;
    w.height = r.height;
    if (r.positioned) {
      w.x = 0;
      w.y = 0;
    }
    if (r.min_width > 0) {
      w.min_width = r.min_width;
      w.min_height = r.min_height;
    }
    w.center = r.center;
    w.resizable = r.resizable;
    w.focus = r.focus;
    w.visible = r.visible;
    w.always_on_top = r.on_top;
    w.skip_taskbar = r.skip_taskbar;
    w.shadow = r.shadow;
    w.decorations = false;
    w.transparent = true;
    w.create = true;
    for (const OnDemand& d : kPagesOnDemand) {
      if (w.label != d.label) continue;
      w.page_on_demand = true;
      w.page_opened_by = d.opened_by;
    }
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace chronodeck::config
