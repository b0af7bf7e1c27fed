#pragma once
// The tray icon's PNG, embedded at build time from src/windows/tray_icon.png
// (drawn by tools/tray_icon/draw_tray_icon.py).
#include <span>

namespace chronodeck::windows {
std::span<const unsigned char> tray_icon_png();
}
