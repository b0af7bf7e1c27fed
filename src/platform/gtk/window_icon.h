#pragma once
// The icon every window carries: a 32 x 32 yellow stopwatch outline on a dark
// square with rounded, transparent corners.
#include <gdk-pixbuf/gdk-pixbuf.h>

namespace chronodeck::platform::gtk {

inline constexpr int kWindowIconSize = 32;

// Drawn once; the pixbuf lives as long as the process.
GdkPixbuf* window_icon();

}  // namespace chronodeck::platform::gtk
