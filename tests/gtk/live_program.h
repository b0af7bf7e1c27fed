#pragma once
// The program's windows, pages and commands, assembled as at start-up, for
// tests that drive them from inside the pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/setup_app.h"
#include "config/app_config.h"
#include "framework/asset_provider.h"
#include "page_driver.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_host.h"
#include "platform/linux/linux_system.h"
#include "presence/presence_monitor.h"

namespace chronodeck::test_support {

class LiveProgram {
 public:
  // Nothing when there is no X display.
  // `reuse` names the data folder of an earlier run to start from (its storage survives).
  // `server_url` gives the pages a loopback test server in place of the compiled one,
  // as a program run under automation takes it (see platform/gtk/automation.h).
  static std::unique_ptr<LiveProgram> start(const std::string& name, const std::string& reuse = "",
                                            const std::string& server_url = "") {
    if (!getenv("DISPLAY")) return nullptr;
    int argc = 0;
    char** argv = nullptr;
    if (platform::gtk::GtkBackend().start_display(argc, argv)) return nullptr;
    std::optional<platform::gtk::AutomationSettings> automation;
    if (!server_url.empty()) automation = platform::gtk::AutomationSettings{server_url};
    auto program = std::unique_ptr<LiveProgram>(
        new LiveProgram(reuse.empty() ? name : reuse, !reuse.empty(), std::move(automation)));
    if (!program->wait_for_pages()) return nullptr;
    return program;
  }

  ~LiveProgram() {
    presence_->stop();
    app_->shutdown();
    presence_.reset();
    app_.reset();
    host_.reset();
    if (!keep_data_) std::filesystem::remove_all(data_dir_);
  }

  platform::gtk::GtkHost& host() { return *host_; }
  void keep_data() { keep_data_ = true; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  WebKitWebView* view(const char* label) {
    return static_cast<platform::gtk::GtkAppWindow*>(host_->window(label))->web_view();
  }

 private:
  LiveProgram(const std::string& name, bool reuse, std::optional<platform::gtk::AutomationSettings> automation)
      : data_dir_(std::filesystem::temp_directory_path() / ("chronodeck-" + name + "-" + std::to_string(getpid()))),
        context_(config::build_app_context()) {
    if (!reuse) std::filesystem::remove_all(data_dir_);
    host_ = std::make_unique<platform::gtk::GtkHost>(context_, framework::page_files_of(framework::embedded_assets()),
                                                     data_dir_, std::move(automation));
    app_ = std::make_unique<app::Application>(*host_, system_, context_, system_.make_secret_store());
    app::route_commands(*host_, *app_);
    host_->create_windows();
    presence_ = std::make_unique<presence::PresenceMonitor>(*host_, system_.make_presence_probe({}));
    if (auto err = app::setup_app(*host_, *presence_)) ADD_FAILURE() << *err;
  }

  bool wait_for_pages() {
    using namespace std::chrono_literals;
    for (auto* w : host_->windows()) {
      auto* v = static_cast<platform::gtk::GtkAppWindow*>(w)->web_view();
      if (!spin_until([&] { return !webkit_web_view_is_loading(v); }, 20s)) return false;
    }
    return true;
  }

  std::filesystem::path data_dir_;
  config::AppContext context_;
  platform::LinuxSystem system_;
  std::unique_ptr<platform::gtk::GtkHost> host_;
  std::unique_ptr<app::Application> app_;
  std::unique_ptr<presence::PresenceMonitor> presence_;
  bool keep_data_ = false;
};

}  // namespace chronodeck::test_support
