/*
 * Answers two questions about page requests: whether a framework command is listed, and whether an
 * address may be opened. Both read a PermissionSet, which is filled from the fixed table on first
 * use and constant afterwards. A command needs an exact match in the set, while an address is
 * tried against glob patterns until one fits. Whatever matches nothing is refused.
 */
#include "config/permissions.h"

namespace chronodeck::config {
namespace {

// One capability for every window and local content only: the core areas' default sets,
// the extensions' default sets, process restart, and the window operations the views need.
constexpr const char* kAllowed[] = {
    // app (8)
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|supports_multiple_windows",
    "plugin:app|framework_version",
    "plugin:app|version",
    // autostart (3)
    "plugin:autostart|disable",
    "plugin:autostart|enable",
    "plugin:autostart|is_enabled",
    // deep-link (1)
    "plugin:deep-link|get_current",
    // event (4)
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    // image (5)
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    // log (1)
    "plugin:log|log",
    // menu (22)
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    // opener (2)
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    // path (8)
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    // process (1)
    "plugin:process|restart",
    // resources (1)
    "plugin:resources|close",
    // tray (12)
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_icon_with_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    // updater (4)
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|download_and_install",
    "plugin:updater|install",
    // webview (4)
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    // window (38)
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|close",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|hide",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|set_always_on_top",
    "plugin:window|set_focus",
    "plugin:window|set_ignore_cursor_events",
    "plugin:window|set_position",
    "plugin:window|set_size",
    "plugin:window|set_title",
    "plugin:window|show",
    "plugin:window|start_dragging",
    "plugin:window|theme",
    "plugin:window|title",
};

PermissionSet build() {
  PermissionSet set;
  // The set drops duplicates, so a command listed twice in the table changes nothing.
  for (const char* identifier : kAllowed) set.allowed_commands.insert(identifier);
  set.opener_url_allow = {"mailto:*", "tel:*", "http://*", "https://*"};
  return set;
}

}  // namespace

// The function-local static is built once even if several threads call first, and it lives until
// program exit, so the pointer kept in AppContext stays valid.
const PermissionSet& permission_set() {
  static const PermissionSet set = build();
  return set;
}

// The set's transparent comparator lets find take the string_view without building a temporary
// string.
bool is_command_allowed(const PermissionSet& set, std::string_view identifier) {
  return set.allowed_commands.find(identifier) != set.allowed_commands.end();
}

// Walks both texts together and, on a mismatch, falls back to the latest star, which then swallows
// one more character. With "abcbd" against "a*bd", the star first takes nothing and "b" fits, but
// "d" meets "c"; the star then grows to "bc" and the rest fits. The whole address must match, not
// just a prefix.
bool url_matches_pattern(std::string_view url, std::string_view pattern) {
  // Iterative glob with a single kind of wildcard.
  size_t u = 0, p = 0, star = std::string_view::npos, mark = 0;
  while (u < url.size()) {
    // Tested before the literal comparison, or a star in the address would use up the pattern's
    // star as a plain character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = u;
    } else if (p < pattern.size() && pattern[p] == url[u]) {
      ++p;
      ++u;
    } else if (star != std::string_view::npos) {
      // Earlier stars need no retry, since the latest one can absorb whatever a longer earlier run
      // would have taken.
      p = star + 1;
      u = ++mark;
    } else {
      // No star has been passed yet, so nothing can absorb the difference.
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Only stars may be left over once the address is used up: an empty address matches "*" or an
  // empty pattern, but not "tel:*".
  return p == pattern.size();
}

// One fitting pattern is enough; an empty pattern list refuses every address.
bool opener_allows(const PermissionSet& set, std::string_view url) {
  for (const auto& pattern : set.opener_url_allow) {
    if (url_matches_pattern(url, pattern)) return true;
  }
  return false;
}

}  // namespace chronodeck::config
