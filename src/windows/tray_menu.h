#pragma once
// The tray icon's menu and what each item does.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace chronodeck::windows {

// Sent to the pages when the user quits from the tray: the owner window sends
// its held-back edits first and then quits itself.
inline constexpr const char* kQuitRequestedEvent = "quit-requested";
// How long the tray's quit waits for the owner at most (its own wait is 2 s).
inline constexpr std::chrono::milliseconds kQuitFallback{3000};

// The menu in order; the entry without an id is the separator.
std::vector<platform::TrayMenuEntry> tray_menu_entries();

// Runs the item of the chosen id; any other id does nothing.
void on_tray_menu_event(platform::Host& host, std::string_view id);

// Builds the tray with its icon, tooltip and menu. An error text when it cannot be built.
std::optional<std::string> create_tray(platform::Host& host);

}  // namespace chronodeck::windows
