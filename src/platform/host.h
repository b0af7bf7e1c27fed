#pragma once
// The narrow interface between the portable native code and the operating
// system. Everything above src/platform/ talks to the desktop only through
// these classes; tests drive the portable code with a fake of them.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "platform/event_hub.h"

namespace chronodeck::platform {

// [left, top, width, height] in physical pixels; all zeros when unknown.
using WorkArea = std::array<std::int32_t, 4>;

struct Display {
  std::string name;
  std::int32_t x = 0;  // physical position in the virtual screen
  std::int32_t y = 0;
  std::uint32_t width = 0;  // physical size
  std::uint32_t height = 0;
  double scale = 1.0;
};

struct PhysicalPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One entry of the tray menu; an entry without an id is a separator.
struct TrayMenuEntry {
  std::string id;
  std::string text;
};

// The notification-area icon: its image, tooltip, menu, and what a chosen item does.
struct TraySpec {
  std::string tooltip;
  std::span<const unsigned char> icon_png;
  std::vector<TrayMenuEntry> menu;
  std::function<void(const std::string& id)> on_select;  // main thread
};

// One of the ten application windows. Main thread only. Operations on a window
// never fail towards their caller: a failure is dropped.
class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void focus() = 0;
  virtual void unminimize() = 0;
  virtual void set_always_on_top(bool on) = 0;
  virtual void set_click_through(bool on) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual void set_position_logical(double x, double y) = 0;
  virtual void set_position_physical(std::int32_t x, std::int32_t y) = 0;
  virtual void set_size_logical(double width, double height) = 0;
  virtual void set_size_physical(std::uint32_t width, std::uint32_t height) = 0;
  virtual void start_dragging() = 0;
  virtual bool is_visible() const = 0;
  virtual bool is_focused() const = 0;
  virtual bool is_always_on_top() const = 0;
  virtual bool is_minimized() const = 0;
  virtual bool is_maximized() const = 0;
  virtual bool is_resizable() const = 0;
  virtual bool is_decorated() const = 0;
  virtual std::string title() const = 0;
  virtual double scale_factor() const = 0;
  virtual PhysicalPoint outer_position() const = 0;
  virtual PhysicalPoint inner_position() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual std::optional<Display> current_display() const = 0;
  // Makes the window a pure overlay for good: it never takes the keyboard focus
  // or the mouse (click-through cannot be switched off again), and where the
  // desktop cannot blend transparent windows, only a frame `frame_px` logical
  // pixels wide along its edges is drawn, so its middle never hides the screen.
  virtual void make_passive_frame(int frame_px) = 0;
};

// The operating system's desktop as the application sees it.
class Host {
 public:
  virtual ~Host() = default;

  // --- any thread ---
  // The only door from worker threads to the main thread.
  virtual void post_to_main(std::function<void()> task) = 0;
  // Runs blocking work on the shared worker pool; `work` must not touch windows.
  virtual void run_blocking(std::function<void()> work) = 0;

  // --- main thread ---
  // Delivers a named event with a JSON payload to every window whose page listens to it.
  virtual void emit(const std::string& event, const Json& payload) = 0;
  // Events that belong together, in order: a window gets the ones it listens to in one delivery.
  virtual void emit_together(const std::vector<std::pair<std::string, Json>>& events) {
    for (const auto& [event, payload] : events) emit(event, payload);
  }
  virtual EventHub& event_hub() = 0;
  virtual Window* window(std::string_view label) = 0;  // nullptr when missing
  virtual std::vector<Window*> windows() = 0;
  virtual std::vector<Display> displays() = 0;
  virtual std::optional<Display> primary_display() = 0;
  virtual std::optional<PhysicalPoint> cursor_position() = 0;
  virtual WorkArea monitor_work_area(std::int32_t x, std::int32_t y) = 0;
  virtual WorkArea primary_work_area() = 0;
  // Opens a URL or a file with the desktop's default handler. Returns an error text or nothing.
  virtual std::optional<std::string> open_with_default_handler(const std::string& uri_or_path) = 0;
  // A warning message box above other windows; returns when it is closed.
  virtual void show_warning_box(const std::string& title, const std::string& message) = 0;
  // Ends the event loop; the process then exits with `code`. False when it cannot be delivered.
  virtual bool request_exit(int code) = 0;

  // --- any thread ---
  // Known folders of the user, joined with the application identifier.
  // Nothing when the system cannot give the folder.
  virtual std::optional<std::filesystem::path> local_data_dir() const = 0;
  virtual std::optional<std::filesystem::path> roaming_data_dir() const = 0;
  // Runs `task` on the main thread once `delay` has passed.
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
  // Creates the notification-area icon with its menu. An error text when the
  // icon, the menu or the indicator cannot be built; a desktop without a
  // notification area is no error (the tray is then only logged as missing).
  virtual std::optional<std::string> create_tray(TraySpec spec) = 0;
};

}  // namespace chronodeck::platform
