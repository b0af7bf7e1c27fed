#include "config/permissions.h"

#include <initializer_list>
#include <utility>

namespace app_lib::config {
namespace {

// One capability for every window and local content only: the core areas' default sets,
// the extensions' default sets, process restart, and the window operations the views need.
const std::pair<const char*, std::initializer_list<const char*>> kAllowed[] = {
    {"app",
     {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
      "framework_version", "version"}},
    {"autostart", {"disable", "enable", "is_enabled"}},
    {"deep-link", {"get_current"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"log", {"log"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
      "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"opener", {"open_url", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"process", {"restart"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"updater", {"check", "download", "download_and_install", "install"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"activity_name", "available_monitors", "close", "current_monitor", "cursor_position", "get_all_windows", "hide",
      "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated",
      "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
      "is_minimized", "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
      "primary_monitor", "scale_factor", "scene_identifier", "set_always_on_top", "set_focus",
      "set_ignore_cursor_events", "set_position", "set_size", "set_title", "show", "start_dragging", "theme",
      "title"}},
};

PermissionSet build() {
  PermissionSet set;
  for (const auto& [area, commands] : kAllowed) {
    for (const char* command : commands) set.allowed_commands.insert(std::string("plugin:") + area + "|" + command);
  }
  set.opener_url_allow = {"mailto:*", "tel:*", "http://*", "https://*"};
  return set;
}

}  // namespace

const PermissionSet& permission_set() {
  static const PermissionSet set = build();
  return set;
}

bool is_command_allowed(const PermissionSet& set, std::string_view identifier) {
  return set.allowed_commands.find(identifier) != set.allowed_commands.end();
}

bool url_matches_pattern(std::string_view url, std::string_view pattern) {
  // Iterative glob with a single kind of wildcard.
  size_t u = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (u < url.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = u;
    } else if (p < pattern.size() && pattern[p] == url[u]) {
      ++p;
      ++u;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      u = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool opener_allows(const PermissionSet& set, std::string_view url) {
  for (const auto& pattern : set.opener_url_allow) {
    if (url_matches_pattern(url, pattern)) return true;
  }
  return false;
}

}  // namespace app_lib::config
