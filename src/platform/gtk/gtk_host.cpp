/*
 * Runs the web-view windows on GTK and connects them with the application. The constructor
 * prepares storage, the web context and the scheme; create_windows then builds the windows, and
 * only after that do their pages load. Commands travel from a page through handle_page_message to
 * the sink, and the answer returns as JSON text. Events travel the other way through the hub,
 * which finds its target window by label at delivery. The remaining methods translate monitor,
 * pointer, tray, dialog and launch requests into GTK calls, multiplying GDK's logical coordinates
 * by the monitor scale where they compute positions themselves.
 */
#include "platform/gtk/gtk_host.h"

#include <gtk/gtk.h>

#include <cmath>
#include <limits>

#include "files/private_folder.h"
#include "log/log.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/main_loop.h"
#include "platform/gtk/web_engine.h"
#include "platform/known_folders.h"

namespace chronodeck::platform::gtk {
namespace {

constexpr const char* kTarget = "chronodeck::host";

// GDK reports logical pixels, and the result is in physical ones: at scale 2, an area 1920 by 1040
// at x 1920 becomes 3840 by 2080 at x 3840. Without a monitor the area is all zeros.
WorkArea work_area_of(GdkMonitor* monitor) {
  if (!monitor) return {0, 0, 0, 0};
  GdkRectangle r;
  gdk_monitor_get_workarea(monitor, &r);
  const int s = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

// Builds the envelope that the bridge script's invoke unpacks: it returns value when ok is true
// and throws error otherwise.
std::string answer_json(bool ok, const Json& value_or_error) {
  Json answer;
  answer["ok"] = ok;
  answer[ok ? "value" : "error"] = value_or_error;
  // Invalid UTF-8 in a value is replaced by the substitute character; the default handler would
  // throw and the page would get no answer.
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::filesystem::path page_storage_folder(const std::filesystem::path& data_dir) { return data_dir / "webview"; }
std::filesystem::path page_cache_folder(const std::filesystem::path& data_dir) { return data_dir / "webview-cache"; }

}  // namespace

// Picks the work area by distance to the whole display, not to the work area itself, so a point on
// a panel still belongs to its own monitor. The point and the displays must use the same units. An
// empty list gives an all-zero area.
WorkArea nearest_work_area(const std::vector<std::pair<Display, WorkArea>>& displays, std::int32_t x, std::int32_t y) {
  WorkArea best{0, 0, 0, 0};
  double best_distance = std::numeric_limits<double>::infinity();
  for (const auto& [d, area] : displays) {
    const double right = static_cast<double>(d.x) + d.width, bottom = static_cast<double>(d.y) + d.height;
    // The right and bottom edges are exclusive, hence the added 1. For a display at x 0 with width
    // 1920, x 1919 gives 0, x 1920 gives 1 and x -5 gives 5. Doubles keep the sums and squares
    // from overflowing 32 bits.
    const double dx = x < d.x ? d.x - static_cast<double>(x) : (x >= right ? x - right + 1 : 0);
    const double dy = y < d.y ? d.y - static_cast<double>(y) : (y >= bottom ? y - bottom + 1 : 0);
    const double distance = dx * dx + dy * dy;
    // The strict comparison keeps the earlier display on a tie, for instance when mirrored
    // displays both contain the point.
    if (distance < best_distance) {
      best_distance = distance;
      best = area;
    }
  }
  return best;
}

// Stops at the first folder that is refused and returns its reason; nullopt means both are usable.
std::optional<std::string> prepare_page_storage(const std::filesystem::path& data_dir) {
  // The page's storage is the user's alone, also inside a data folder that is
  // not, and never goes where a link planted in that folder leads.
  for (const auto& folder : {page_storage_folder(data_dir), page_cache_folder(data_dir)}) {
    if (auto refused = files::make_private_folder(folder)) return refused;
  }
  return std::nullopt;
}

GtkHost::GtkHost(const config::AppContext& context, PageFiles page_files, const std::filesystem::path& data_dir,
                 std::optional<AutomationSettings> automation)
    : context_(context),
      page_files_(std::move(page_files)),
      automation_(std::move(automation)),
      data_dir_(data_dir),
      hub_(
          [this](const std::string& label, const std::string& event, const std::string& payload_json) {
            // An unknown label makes window() return null, the cast passes that on, and the event
            // is dropped.
            if (auto* w = dynamic_cast<GtkAppWindow*>(window(label))) w->deliver_event(event, payload_json);
          },
          [this](const std::string& label, const std::vector<std::pair<std::string, std::string>>& events) {
            if (auto* w = dynamic_cast<GtkAppWindow*>(window(label))) w->deliver_events(events);
          }) {
  // Start-up has prepared the folders already, and refused the start when they
  // could not be used. They are checked again all the same: a host never puts
  // the page's storage where a refused folder leads (it keeps it in memory).
  storage_error_ = prepare_page_storage(data_dir);
  // Named strings keep the character pointers valid through the manager's construction below.
  const std::string data = page_storage_folder(data_dir).string();
  const std::string cache = page_cache_folder(data_dir).string();
  WebKitWebsiteDataManager* manager =
      storage_error_ ? webkit_website_data_manager_new_ephemeral()
                     : webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                                       cache.c_str(), nullptr);
  web_context_ = new_web_context(manager);
  g_object_unref(manager);
  // The member is passed, not the parameter, which has already been moved from. The scheme handler
  // keeps its address for later requests.
  register_app_scheme(web_context_, page_files_, context_.csp.c_str());
  if (automation_) {
    // The session starts in a window the user sees first; ending it ends the program.
    allow_automation(
        web_context_,
        [this]() -> WebKitWebView* {
          // A visible window is preferred; if all are hidden the first one serves, and with no
          // windows the session gets null.
          for (auto& w : windows_) {
            if (w->is_visible()) return w->web_view();
          }
          return windows_.empty() ? nullptr : windows_.front()->web_view();
        },
        [this] { request_exit(0); });
    log::warn(kTarget, "remote control by a WebDriver session is allowed");
  }
}

GtkHost::~GtkHost() {
  // The windows go while this host still holds its reference to the context their views were
  // created with.
  windows_.clear();
  if (web_context_) g_object_unref(web_context_);
}

// The order matters: all windows exist before the hub may wake one, and the wake events are
// registered before the first page is told to load. The initial showing of all windows also comes
// before any load.
void GtkHost::create_windows() {
  GtkAppWindow::Callbacks callbacks;
  callbacks.on_command = [this](GtkAppWindow& w, const std::string& message, std::function<void(std::string)> answer) {
    handle_page_message(w, message, std::move(answer));
  };
  callbacks.on_close_request = [this](GtkAppWindow& w) { handle_close_request(w); };
  // Listeners belong to the loaded document, so a new load clears them and the new page must
  // subscribe again.
  callbacks.on_page_load = [this](GtkAppWindow& w) { hub_.forget_window(w.label()); };
  // A WebDriver session that ends closes its windows: the program ends with it, in order.
  if (automation_) callbacks.on_view_close = [this](GtkAppWindow&) { request_exit(0); };
  callbacks.on_moved = [this](GtkAppWindow& w) {
    auto p = w.outer_position();
    hub_.emit_to(w.label(), "window:moved", {{"type", "physical"}, {"x", p.x}, {"y", p.y}});
  };
  callbacks.on_resized = [this](GtkAppWindow& w) {
    auto s = w.inner_size();
    hub_.emit_to(w.label(), "window:resized", {{"type", "physical"}, {"width", s.width}, {"height", s.height}});
  };
  // Null for the first window created; each later window receives that window's view.
  WebKitWebView* first = nullptr;
  for (const auto& cfg : context_.windows) {
    if (!cfg.create) continue;
    const std::string url = std::string(config::kAppOrigin) + "/" + cfg.url;
    windows_.push_back(std::make_unique<GtkAppWindow>(cfg, web_context_, first, url, callbacks, automation_));
    if (!first) first = windows_.back()->web_view();
  }
  hub_.set_wake([this](const std::string& label) {
    // The events below are registered for every configured window, also those with create unset. A
    // wake for such a label finds no window and does nothing.
    if (auto* w = dynamic_cast<GtkAppWindow*>(window(label))) w->request_page();
  });
  for (const auto& cfg : context_.windows) {
    for (const auto& event : cfg.page_opened_by) hub_.wake_on(cfg.label, event);
  }
  for (auto& w : windows_) w->show_initially();
  for (auto& w : windows_) w->load_page();
}

// Expects an object such as {"cmd":"name","args":{}}. Malformed input and a missing sink are
// answered at once with an error, so the page's promise is rejected and does not stay pending.
void GtkHost::handle_page_message(GtkAppWindow& window, const std::string& message,
                                  std::function<void(std::string)> answer) {
  Json parsed = Json::parse(message, nullptr, false);
  // The checks run from left to right: the key is looked up only in an object, and its type is
  // tested only once it is known to exist.
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    answer(answer_json(false, "malformed command message"));
    return;
  }
  const std::string name = parsed["cmd"].get<std::string>();
  // Absent args become an empty object, but their type is not checked here; the sink receives
  // whatever JSON value the page sent.
  const Json args = parsed.contains("args") ? parsed["args"] : Json::object();
  if (!sink_) {
    answer(answer_json(false, "Command " + name + " not found"));
    return;
  }
  // The answer is captured by copy, so a command may finish after this function has returned.
  sink_(window.label(), name, args,
        [answer](bool ok, const Json& value_or_error) { answer(answer_json(ok, value_or_error)); });
}

void GtkHost::handle_close_request(GtkAppWindow& window) {
  // A page that listens decides itself (and hides the window unless it prevents that).
  if (hub_.listens(window.label(), "window:close-requested")) {
    // The window stays as it is here; the payload is JSON null.
    hub_.emit_to(window.label(), "window:close-requested", nullptr);
  } else {
    window.hide();
  }
}

// The gtk:: qualifier selects the free function; without it the member would call itself. The same
// holds for run_after and run_blocking.
void GtkHost::post_to_main(std::function<void()> task) { gtk::post_to_main(std::move(task)); }
void GtkHost::run_after(std::chrono::milliseconds delay, std::function<void()> task) {
  // A negative delay becomes 0. Cast directly to unsigned, -1 would turn into a wait of about 49
  // days.
  gtk::run_after(static_cast<unsigned>(std::max<std::int64_t>(0, delay.count())), std::move(task));
}

// On failure tray_ is left empty and the error text is returned; nullopt means the tray exists.
std::optional<std::string> GtkHost::create_tray(TraySpec spec) {
  std::string error;
  tray_ = GtkTray::create(std::move(spec), data_dir_ / "tray", error);
  if (!tray_) return error;
  return std::nullopt;
}
void GtkHost::run_blocking(std::function<void()> work) { gtk::run_blocking(std::move(work)); }
void GtkHost::emit(const std::string& event, const Json& payload) { hub_.emit_all(event, payload); }

void GtkHost::emit_together(const std::vector<std::pair<std::string, Json>>& events) { hub_.emit_all_together(events); }

// The pointer is borrowed from windows_ and must not be deleted or kept beyond the host.
Window* GtkHost::window(std::string_view label) {
  for (auto& w : windows_) {
    if (w->label() == label) return w.get();
  }
  return nullptr;
}

std::vector<Window*> GtkHost::windows() {
  std::vector<Window*> out;
  for (auto& w : windows_) out.push_back(w.get());
  return out;
}

std::vector<Display> GtkHost::displays() { return all_displays(); }

std::optional<Display> GtkHost::primary_display() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  // A display need not have a primary monitor designated; the first monitor then stands in, as it
  // does in primary_work_area.
  if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
  return display_of_monitor(m);
}

// Returns nullopt when there is no display, seat or pointer; each lookup depends on the one before
// it.
std::optional<PhysicalPoint> GtkHost::cursor_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return std::nullopt;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  GdkMonitor* m = gdk_display_get_monitor_at_point(display, x, y);
  // The scale comes from the monitor at the pointer: logical (800, 450) at scale 2 becomes (1600,
  // 900). Without a monitor the scale is 1.
  const int s = m ? std::max(1, gdk_monitor_get_scale_factor(m)) : 1;
  return PhysicalPoint{x * s, y * s};
}

WorkArea GtkHost::monitor_work_area(std::int32_t x, std::int32_t y) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {0, 0, 0, 0};
  std::vector<std::pair<Display, WorkArea>> list;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    // A monitor that cannot be described is left out, so the nearest of the others is chosen.
    if (auto d = display_of_monitor(m)) list.emplace_back(*d, work_area_of(m));
  }
  return nearest_work_area(list, x, y);
}

WorkArea GtkHost::primary_work_area() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return {0, 0, 0, 0};
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  if (!m && gdk_display_get_n_monitors(display) > 0) m = gdk_display_get_monitor(display, 0);
  return work_area_of(m);
}

std::optional<std::string> GtkHost::open_with_default_handler(const std::string& uri_or_path) {
  std::string uri = uri_or_path;
  if (!uri.empty() && uri.front() == '/') {
    gchar* file_uri = g_filename_to_uri(uri.c_str(), nullptr, nullptr);
    if (!file_uri) return std::string("invalid path");
    uri = file_uri;
    g_free(file_uri);
  }
  // A browser started from here gets the user's environment, not this
  // program's engine tuning.
  GAppLaunchContext* launch = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(gdk_display_get_default()));
  for (const std::string& name : engine_variables_set_here()) g_app_launch_context_unsetenv(launch, name.c_str());
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), launch, &error);
  g_object_unref(launch);
  if (!launched) {
    // The message is copied before the error that owns it is freed.
    std::string text = error ? error->message : "cannot open";
    if (error) g_error_free(error);
    return text;
  }
  return std::nullopt;
}

void GtkHost::show_warning_box(const std::string& title, const std::string& message) {
  // The "%s" format keeps percent signs in the message from being read as format directives.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // Blocks the caller in a nested loop until the user responds, while other main-loop sources keep
  // running.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

std::optional<std::filesystem::path> GtkHost::local_data_dir() const {
  return platform::local_data_dir(config::kIdentifier);
}

std::optional<std::filesystem::path> GtkHost::roaming_data_dir() const {
  return platform::roaming_data_dir(config::kIdentifier);
}

// Outside gtk_main there is no loop to quit, so the result is false and the code is not recorded.
// True means the quit was requested, not that the loop has already returned; a further call before
// then replaces the exit code.
bool GtkHost::request_exit(int code) {
  if (gtk_main_level() == 0) return false;
  exit_code_ = code;
  gtk_main_quit();
  return true;
}

}  // namespace chronodeck::platform::gtk
