#pragma once
// The notification-area icon through the StatusNotifier protocol
// (libayatana-appindicator): icon, title, and a menu exported over D-Bus.
#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"

typedef struct _AppIndicator AppIndicator;

namespace chronodeck::platform::gtk {

class GtkTray {
 public:
  // The icon is written as a file into `icon_dir` (user-only): indicators load icons by path.
  // Sets `error` and answers nothing when the icon, the menu or the indicator cannot be built.
  static std::unique_ptr<GtkTray> create(TraySpec spec, const std::filesystem::path& icon_dir, std::string& error);
  ~GtkTray();
  GtkTray(const GtkTray&) = delete;
  GtkTray& operator=(const GtkTray&) = delete;

 private:
  explicit GtkTray(TraySpec spec) : spec_(std::move(spec)) {}
  void warn_missing_host();
  static void on_item_activate(GtkWidget* item, gpointer self);
  static void on_connection_changed(AppIndicator*, gboolean connected, gpointer self);
  static gboolean on_check_connected(gpointer self);

  TraySpec spec_;
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
  unsigned check_source_ = 0;
  bool warned_ = false;
};

}  // namespace chronodeck::platform::gtk
