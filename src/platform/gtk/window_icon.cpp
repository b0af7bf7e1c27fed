/*
 * Draws the window icon with cairo on an off-screen ARGB surface and hands it out as one pixbuf
 * shared by the whole process. The first call to the public function does the drawing, and later
 * calls return the same pointer. All coordinates are written for a 32-pixel square.
 */
#include "platform/gtk/window_icon.h"

#include <gdk/gdk.h>

#include <cmath>

namespace chronodeck::platform::gtk {
namespace {

// Cairo's y axis points down, so the arcs run clockwise from the top right corner, and cairo joins
// each to the next with a straight edge.
void rounded_square(cairo_t* cr, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, size - radius, radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, size - radius, size - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, radius, size - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, radius, radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

GdkPixbuf* draw() {
  const double s = kWindowIconSize;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWindowIconSize, kWindowIconSize);
  cairo_t* cr = cairo_create(surface);
  // The dark surface colour of the page's dark theme.
  rounded_square(cr, s, 7);
  cairo_set_source_rgb(cr, 0x15 / 255.0, 0x18 / 255.0, 0x1d / 255.0);
  cairo_fill(cr);
  // The stopwatch in the dark theme's accent colour: case, crown, side button, hand.
  cairo_set_source_rgb(cr, 0xff / 255.0, 0xd2 / 255.0, 0x3c / 255.0);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double cx = 16, cy = 18, r = 8.5;
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, 13, 5.5);
  cairo_line_to(cr, 19, 5.5);
  cairo_move_to(cr, cx, 5.5);
  cairo_line_to(cr, cx, cy - r);
  // The side button points 45 degrees up and right: from about (23, 11) to (24.5, 9.5), just
  // outside the case.
  cairo_move_to(cr, cx + r * std::cos(-M_PI / 4) + 1, cy + r * std::sin(-M_PI / 4) - 1);
  cairo_line_to(cr, cx + r * std::cos(-M_PI / 4) + 2.5, cy + r * std::sin(-M_PI / 4) - 2.5);
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, cx, cy - 5);
  cairo_move_to(cr, cx, cy);
  cairo_line_to(cr, cx + 3.5, cy + 2);
  cairo_stroke(cr);
  cairo_destroy(cr);
  // The pixels are copied into the pixbuf, so the surface can go right after.
  GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, kWindowIconSize, kWindowIconSize);
  cairo_surface_destroy(surface);
  return icon;
}

}  // namespace

GdkPixbuf* window_icon() {
  static GdkPixbuf* icon = draw();
  return icon;
}

}  // namespace chronodeck::platform::gtk
