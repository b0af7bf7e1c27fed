/*
 * Puts the program's icon and its menu into the notification area by way of an indicator object.
 * Creation writes the icon file first, then builds the menu and the indicator, and last starts a
 * one-shot timer. From then on the main loop drives it: a chosen menu entry hands its id to the
 * spec's on_select, while the connection signal and the timer both report on whether a
 * notification area was found. They share one flag, so a missing area is logged once until a
 * connection is seen. The callbacks hold a raw pointer to the tray, which its destructor therefore
 * detaches before releasing anything.
 */
#include "platform/gtk/gtk_tray.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "log/log.h"
#include "log/log_file.h"

namespace chronodeck::platform::gtk {
namespace {

constexpr const char* kTarget = "chronodeck::tray";
constexpr const char* kIconName = "chronodeck-tray";
// Each menu item carries its entry's id under this key, and on_item_activate reads it back with
// the same key.
constexpr const char* kItemIdKey = "chronodeck-tray-id";
// How long the indicator may take to find the notification area before that is logged as missing.
constexpr unsigned kHostWaitSeconds = 3;

// Decodes the PNG (a broken image is an error) and writes it where the indicator can load it.
std::optional<std::string> write_icon(std::span<const unsigned char> png, const std::filesystem::path& dir) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  // The chain stops at the first step that fails. Closing is part of the check, because a PNG that
  // is cut short may only be noticed there.
  const bool decoded = loader && gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) &&
                       gdk_pixbuf_loader_close(loader, &error) && gdk_pixbuf_loader_get_pixbuf(loader);
  // The text belongs to the GError, so it is copied before the error is cleared. Clearing also
  // sets the pointer to null again, as the file write below needs it.
  std::string message = error ? error->message : "not a PNG image";
  g_clear_error(&error);
  if (loader) g_object_unref(loader);
  if (!decoded) return "tray icon: " + message;

  // User-only, also when the folder was left open to others before.
  if (auto failed = log::create_own_private_folders(dir)) return "tray icon: " + *failed;
  const auto file = dir / (std::string(kIconName) + ".png");
  // The bytes that were checked are written unchanged, not encoded again, and the file is replaced
  // as a whole, so a reader does not meet a half-written icon.
  if (!g_file_set_contents_full(file.c_str(), reinterpret_cast<const char*>(png.data()),
                                static_cast<gssize>(png.size()), G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    message = error ? error->message : "cannot write";
    g_clear_error(&error);
    return "tray icon: " + message;
  }
  return std::nullopt;
}

}  // namespace

// A failure halfway returns early and destroys the partly built tray; this works because the
// destructor tests each member before it releases it.
std::unique_ptr<GtkTray> GtkTray::create(TraySpec spec, const std::filesystem::path& icon_dir, std::string& error) {
  if (auto failed = write_icon(spec.icon_png, icon_dir)) {
    error = *failed;
    return nullptr;
  }
  auto tray = std::unique_ptr<GtkTray>(new GtkTray(std::move(spec)));

  tray->menu_ = gtk_menu_new();
  if (!tray->menu_) {
    error = "tray menu: cannot be created";
    return nullptr;
  }
  // A new menu has only a floating reference. Sinking it makes the tray an owner, which the
  // destructor's unref matches.
  g_object_ref_sink(tray->menu_);
  for (const auto& entry : tray->spec_.menu) {
    GtkWidget* item =
        entry.id.empty() ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(entry.text.c_str());
    if (!item) {
      error = "tray menu: item " + entry.id + " cannot be created";
      return nullptr;
    }
    if (!entry.id.empty()) {
      // The item owns its own copy of the id and frees it with itself. An entry with an empty id
      // is a separator and gets neither id nor handler.
      g_object_set_data_full(G_OBJECT(item), kItemIdKey, g_strdup(entry.id.c_str()), g_free);
      g_signal_connect(item, "activate", G_CALLBACK(on_item_activate), tray.get());
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(tray->menu_), item);
  }
  gtk_widget_show_all(tray->menu_);

  tray->indicator_ = app_indicator_new("chronodeck", kIconName, APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!tray->indicator_) {
    error = "tray: the indicator cannot be created";
    return nullptr;
  }
  // Folder and icon name together lead to the file that write_icon made: the name chronodeck-tray
  // is looked up in icon_dir as chronodeck-tray.png.
  app_indicator_set_icon_theme_path(tray->indicator_, icon_dir.c_str());
  app_indicator_set_icon_full(tray->indicator_, kIconName, tray->spec_.tooltip.c_str());
  app_indicator_set_title(tray->indicator_, tray->spec_.tooltip.c_str());
  app_indicator_set_menu(tray->indicator_, GTK_MENU(tray->menu_));
  app_indicator_set_status(tray->indicator_, APP_INDICATOR_STATUS_ACTIVE);
  g_signal_connect(tray->indicator_, APP_INDICATOR_SIGNAL_CONNECTION_CHANGED, G_CALLBACK(on_connection_changed),
                   tray.get());
  tray->check_source_ = g_timeout_add_seconds(kHostWaitSeconds, on_check_connected, tray.get());
  return tray;
}

GtkTray::~GtkTray() {
  if (check_source_) g_source_remove(check_source_);
  if (indicator_) {
    g_signal_handlers_disconnect_by_data(indicator_, this);
    g_object_unref(indicator_);
  }
  if (menu_) {
    // The items' handlers carry this tray as their data, so they are cut off before the menu is
    // taken down.
    gtk_container_foreach(
        GTK_CONTAINER(menu_), [](GtkWidget* item, gpointer self) { g_signal_handlers_disconnect_by_data(item, self); },
        this);
    gtk_widget_destroy(menu_);
    g_object_unref(menu_);
  }
}

void GtkTray::warn_missing_host() {
  if (warned_) return;
  warned_ = true;
  log::warn(kTarget, "no notification area on this desktop: the tray icon is not shown");
}

void GtkTray::on_item_activate(GtkWidget* item, gpointer data) {
  auto* self = static_cast<GtkTray*>(data);
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), kItemIdKey));
  if (id && self->spec_.on_select) self->spec_.on_select(id);
}

void GtkTray::on_connection_changed(AppIndicator*, gboolean connected, gpointer data) {
  auto* self = static_cast<GtkTray*>(data);
  if (connected) {
    self->warned_ = false;
    log::info(kTarget, "tray icon shown in the notification area");
  } else {
    self->warn_missing_host();
  }
}

// Runs once. The id is cleared first because returning G_SOURCE_REMOVE ends the source, and the
// destructor must not remove it a second time.
gboolean GtkTray::on_check_connected(gpointer data) {
  auto* self = static_cast<GtkTray*>(data);
  self->check_source_ = 0;
  gboolean connected = FALSE;
  g_object_get(self->indicator_, "connected", &connected, nullptr);
  if (!connected) self->warn_missing_host();
  return G_SOURCE_REMOVE;
}

}  // namespace chronodeck::platform::gtk
