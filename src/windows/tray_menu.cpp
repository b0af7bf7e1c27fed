#include "windows/tray_menu.h"

#include "platform/event_hub.h"

#include "windows/overlay_setup.h"
#include "windows/tray_icon.h"

namespace chronodeck::windows {
namespace {

void show_and_focus(platform::Host& host, const char* label) {
  if (auto* w = host.window(label)) {
    w->show();
    w->unminimize();
    w->focus();
  }
}

// The owner window sends the edits still held back for their quiet period and
// then invokes quit_app. Without a listening page, or when it does not answer
// in time, the program quits anyway.
void quit(platform::Host& host) {
  if (host.event_hub().emit_all(kQuitRequestedEvent, nullptr) == 0) {
    host.request_exit(0);
    return;
  }
  host.run_after(kQuitFallback, [&host] { host.request_exit(0); });
}

}  // namespace

std::vector<platform::TrayMenuEntry> tray_menu_entries() {
  return {
      {"open", "Otevřít aplikaci"},
      {"toggle_pause", "Pauza / Pokračovat"},
      {"reset_positions", "Reset pozic oken"},
      {"reassert_topmost", "Vrátit lišty navrch (always-on-top)"},
      {"settings", "Nastavení"},
      {"", ""},
      {"quit", "Konec"},
  };
}

void on_tray_menu_event(platform::Host& host, std::string_view id) {
  if (id == "open") {
    show_and_focus(host, "main");
  } else if (id == "toggle_pause") {
    host.emit("vx:action", Json{{"name", "togglePause"}, {"args", Json::object()}});
  } else if (id == "reset_positions") {
    host.emit("vx:reset-positions", nullptr);
  } else if (id == "reassert_topmost") {
    reassert_topmost_windows(host);
  } else if (id == "settings") {
    show_and_focus(host, "settings");
  } else if (id == "quit") {
    quit(host);
  }
}

std::optional<std::string> create_tray(platform::Host& host) {
  return host.create_tray({
      .tooltip = "Chronodeck",
      .icon_png = tray_icon_png(),
      .menu = tray_menu_entries(),
      .on_select = [&host](const std::string& id) { on_tray_menu_event(host, id); },
  });
}

}  // namespace chronodeck::windows
