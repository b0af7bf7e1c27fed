#pragma once
// One frameless application window hosting one web view.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/window_table.h"
#include "platform/gtk/automation.h"
#include "platform/gtk/page_ready_call.h"
#include "platform/host.h"

namespace chronodeck::platform::gtk {

class GtkAppWindow final : public Window {
 public:
  struct Callbacks {
    // A command from this window's page; `answer` takes the reply JSON text.
    std::function<void(GtkAppWindow&, const std::string& message, std::function<void(std::string)> answer)> on_command;
    // The window manager asked to close the window.
    std::function<void(GtkAppWindow&)> on_close_request;
    // The page (re)started loading: its listeners are gone.
    std::function<void(GtkAppWindow&)> on_page_load;
    std::function<void(GtkAppWindow&)> on_moved;
    std::function<void(GtkAppWindow&)> on_resized;
    // The view was asked to close: only a WebDriver session ending does that
    // (pages cannot close a window they did not open).
    std::function<void(GtkAppWindow&)> on_view_close;
  };

  // `related` shares its web process; nullptr for the first window. With
  // `automation`, the view can be driven by a WebDriver session.
  GtkAppWindow(const config::WindowConfig& cfg, WebKitWebContext* context, WebKitWebView* related,
               const std::string& page_url, Callbacks callbacks,
               const std::optional<AutomationSettings>& automation = std::nullopt);
  ~GtkAppWindow() override;
  GtkAppWindow(const GtkAppWindow&) = delete;
  GtkAppWindow& operator=(const GtkAppWindow&) = delete;

  WebKitWebView* web_view() const { return view_; }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  // Runs `script` in the page with the event name and its JSON text as arguments.
  void deliver_event(const std::string& event, const std::string& payload_json);
  // Several events, in order, in one script call.
  void deliver_events(const std::vector<std::pair<std::string, std::string>>& events);
  // Starts loading the page (this may start the web process); a page loaded
  // on demand waits for request_page or the window's first show.
  void load_page();
  // Loads the page now if it was not asked for yet.
  void request_page();
  // Shows the window at creation when the table says so.
  void show_initially();

  const std::string& label() const override { return cfg_.label; }
  // A hidden window is mapped only once its page has loaded and brought what it
  // shows up to date (or the time limit ran out); it counts as visible meanwhile.
  void show() override;
  void hide() override;
  void focus() override;
  void unminimize() override;
  void set_always_on_top(bool on) override;
  void set_click_through(bool on) override;
  void set_title(const std::string& title) override;
  void set_position_logical(double x, double y) override;
  void set_position_physical(std::int32_t x, std::int32_t y) override;
  void set_size_logical(double width, double height) override;
  void set_size_physical(std::uint32_t width, std::uint32_t height) override;
  void start_dragging() override;
  bool is_visible() const override;
  bool is_focused() const override;
  bool is_always_on_top() const override { return always_on_top_; }
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_resizable() const override { return cfg_.resizable; }
  bool is_decorated() const override { return false; }
  std::string title() const override;
  double scale_factor() const override;
  PhysicalPoint outer_position() const override;
  PhysicalPoint inner_position() const override { return outer_position(); }
  PhysicalSize outer_size() const override;
  PhysicalSize inner_size() const override { return outer_size(); }
  std::optional<Display> current_display() const override;
  void make_passive_frame(int frame_px) override;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void on_realize(GtkWidget*, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
  void apply_click_through();
  void apply_frame_shape();
  static void on_composited_changed(GdkScreen*, gpointer self);
  void apply_fixed_size(int width, int height);
  void center_on_display();
  // Maps the window (or, when it is already mapped, puts it where it was asked to be).
  void reveal();
  void page_ready();
  // Asks the page to bring what it shows up to date, then maps the window.
  void ready_and_reveal();
  // A show gave up waiting for its page to load.
  static gboolean on_load_limit(gpointer self);
  void stop_load_limit();
  // The window table's shadow, drawn where the desktop can show one.
  void draw_shadow_where_possible();

  config::WindowConfig cfg_;
  std::string page_url_;
  gint64 last_reload_us_ = 0;  // monotonic time of the last reload after a web process ended
  Callbacks callbacks_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  bool always_on_top_ = false;
  bool click_through_ = false;
  // A move asked for while the window is hidden: the window manager may put a
  // window it has shown before back where it was, so the move is made again
  // once the window is shown.
  std::optional<std::pair<int, int>> position_while_hidden_;
  // The page is readying itself for a show; the focus asked for meanwhile follows the mapping.
  std::unique_ptr<PageReadyCall> readying_;
  bool focus_when_shown_ = false;
  bool page_requested_ = false;
  bool page_loaded_ = false;  // the engine reports the page loaded (its module scripts may not have run yet)
  // Shown before its page had loaded: the show goes on once it has, or when
  // the load takes too long.
  bool show_when_loaded_ = false;
  guint load_limit_source_ = 0;
  // Monotonic time by which the pending show maps the window.
  gint64 show_deadline_us_ = 0;
  bool passive_ = false;  // a passive frame: never focus, never the mouse
  int frame_px_ = 0;
  int last_x_ = INT32_MIN, last_y_ = INT32_MIN, last_w_ = -1, last_h_ = -1;
};

// Displays in physical pixels.
std::vector<Display> all_displays();
std::optional<Display> display_of_monitor(GdkMonitor* monitor);

}  // namespace chronodeck::platform::gtk
