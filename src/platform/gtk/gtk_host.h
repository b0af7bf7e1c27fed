#pragma once
// The desktop as GTK and WebKitGTK provide it: the ten windows, their shared
// web context, events into the pages and commands out of them.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "platform/desktop.h"
#include "platform/event_hub.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/gtk_tray.h"
#include "platform/gtk/gtk_window.h"

namespace chronodeck::platform::gtk {

class GtkHost final : public DesktopHost {
 public:
  // With `automation`, a WebDriver session may drive the windows (see automation.h).
  GtkHost(const config::AppContext& context, PageFiles page_files, const std::filesystem::path& data_dir,
          std::optional<AutomationSettings> automation = std::nullopt);
  ~GtkHost() override;

  // Why the page's storage folders in the data folder cannot be used (the host
  // then keeps the page's storage in memory only); nothing when they can.
  // Start-up asks prepare_page_storage first and builds no host when they cannot.
  const std::optional<std::string>& storage_error() const { return storage_error_; }

  void set_command_sink(CommandSink sink) override { sink_ = std::move(sink); }
  void create_windows() override;
  int exit_code() const override { return exit_code_; }
  std::string server_url() const override { return automation_ ? automation_->server_url : std::string(); }

  void post_to_main(std::function<void()> task) override;
  void run_blocking(std::function<void()> work) override;
  void emit(const std::string& event, const Json& payload) override;
  void emit_together(const std::vector<std::pair<std::string, Json>>& events) override;
  EventHub& event_hub() override { return hub_; }
  Window* window(std::string_view label) override;
  std::vector<Window*> windows() override;
  std::vector<Display> displays() override;
  std::optional<Display> primary_display() override;
  std::optional<PhysicalPoint> cursor_position() override;
  WorkArea monitor_work_area(std::int32_t x, std::int32_t y) override;
  WorkArea primary_work_area() override;
  std::optional<std::string> open_with_default_handler(const std::string& uri_or_path) override;
  void show_warning_box(const std::string& title, const std::string& message) override;
  bool request_exit(int code) override;
  std::optional<std::filesystem::path> local_data_dir() const override;
  std::optional<std::filesystem::path> roaming_data_dir() const override;
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  std::optional<std::string> create_tray(TraySpec spec) override;

 private:
  void handle_page_message(GtkAppWindow& window, const std::string& message, std::function<void(std::string)> answer);
  void handle_close_request(GtkAppWindow& window);

  const config::AppContext& context_;
  PageFiles page_files_;
  std::optional<AutomationSettings> automation_;
  std::filesystem::path data_dir_;
  std::optional<std::string> storage_error_;
  WebKitWebContext* web_context_ = nullptr;
  std::vector<std::unique_ptr<GtkAppWindow>> windows_;
  EventHub hub_;
  CommandSink sink_;
  std::unique_ptr<GtkTray> tray_;
  int exit_code_ = 0;
};

// Makes the page's storage folders in `data_dir` ready, user-only; why they
// cannot be used (a link, another user's, not a folder), nothing when they can.
std::optional<std::string> prepare_page_storage(const std::filesystem::path& data_dir);

// The work area of the display nearest a physical point, [0,0,0,0] when unknown.
WorkArea nearest_work_area(const std::vector<std::pair<Display, WorkArea>>& displays, std::int32_t x, std::int32_t y);

}  // namespace chronodeck::platform::gtk
