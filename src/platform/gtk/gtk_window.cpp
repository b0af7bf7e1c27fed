/*
 * Wraps a GTK toplevel window around one WebKit view that shows the application's page. Messages
 * from the page arrive in on_script_message and go to the on_command callback, which answers
 * through a function it is given; events go the other way as script calls. A show passes through
 * stages: it may wait for the page to load, then for the page to be up to date, and ends in
 * page_ready and reveal, all under one deadline, while hide cancels it at either stage. Signal
 * handlers and timers hold a raw pointer to the window, so the destructor stops them before the
 * widgets go.
 */
#include "platform/gtk/gtk_window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gdk/gdkx.h>

#include "config/app_config.h"
#include "log/log.h"
#include "platform/gtk/bridge_script.h"
#include "platform/gtk/web_engine.h"
#include "platform/gtk/window_icon.h"

namespace chronodeck::platform::gtk {
namespace {

constexpr const char* kTarget = "chronodeck::window";
// How long a show waits at most, from the request, for the page to load (a page
// loaded by that show) and to answer that its view is up to date. The page
// bounds its own waits, for the owner's state and the server's answers, more
// tightly and from when it is ready, as its start may take a while on a busy
// web process; this bound is for a page that is stuck, so that its window
// still comes up.
constexpr unsigned kShowLimitMs = 2000;

// The slash belongs to the prefix, so an address whose host merely begins with the same letters as
// the application's origin does not match. A null address is refused too.
bool is_app_uri(const char* uri) {
  if (!uri) return false;
  const std::string prefix = std::string(config::kAppOrigin) + "/";
  return std::string_view(uri).rfind(prefix, 0) == 0;
}

// GTK draws a shadow around a window itself when a compositor blends it and
// the window manager knows where the shadow ends (frame extents). An X
// display without a compositor cannot show one at all.
bool client_shadow_possible(GdkScreen* screen) {
  return GDK_IS_X11_SCREEN(screen) && gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen) &&
         gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_GTK_FRAME_EXTENTS"));
}

// Only the shadow of the toolkit's window decoration is drawn: no title bar,
// no frame, no background of its own (the page draws the window).
void install_shadow_style(GdkScreen* screen) {
  // The style is attached to the screen, not to a window, so one installation serves every window
  // with a shadow.
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  "window.chronodeck-shadow { background: transparent; border: none; padding: 0; }"
                                  "window.chronodeck-shadow decoration { border-radius: 0; "
                                  "box-shadow: 0 8px 24px rgba(0, 0, 0, .45), 0 0 0 1px rgba(0, 0, 0, .22); }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps its own reference to the provider, so this one can go.
  g_object_unref(css);
}

// Every page of the window runs `source` before its own scripts.
void add_document_start_script(WebKitUserContentManager* content, const char* source) {
  WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

}  // namespace

// GDK gives the geometry in logical units, and multiplying by the scale turns it into physical
// pixels: a monitor at x 1920 with 1920x1080 units and scale 2 becomes x 3840 with 3840x2160
// pixels. A null monitor gives nothing, a monitor without a model an empty name.
std::optional<Display> display_of_monitor(GdkMonitor* monitor) {
  if (!monitor) return std::nullopt;
  GdkRectangle geo;
  gdk_monitor_get_geometry(monitor, &geo);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  Display d;
  const char* model = gdk_monitor_get_model(monitor);
  d.name = model ? model : "";
  d.x = geo.x * scale;
  d.y = geo.y * scale;
  d.width = static_cast<std::uint32_t>(std::max(0, geo.width * scale));
  d.height = static_cast<std::uint32_t>(std::max(0, geo.height * scale));
  d.scale = scale;
  return d;
}

std::vector<Display> all_displays() {
  std::vector<Display> out;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return out;
  const int n = gdk_display_get_n_monitors(display);
  for (int i = 0; i < n; ++i) {
    if (auto d = display_of_monitor(gdk_display_get_monitor(display, i))) out.push_back(*d);
  }
  return out;
}

// Builds the window hidden and loads nothing yet; load_page or the first show starts the load. The
// order matters: visual, title bar and signal handlers have to be in place before the window is
// realized, and centring needs the size set before it.
GtkAppWindow::GtkAppWindow(const config::WindowConfig& cfg, WebKitWebContext* context, WebKitWebView* related,
                           const std::string& page_url, Callbacks callbacks,
                           const std::optional<AutomationSettings>& automation)
    : cfg_(cfg), callbacks_(std::move(callbacks)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // GTK keeps a toplevel in its own list and drops it on destroy. This extra reference keeps the
  // pointer valid until the destructor gives it back.
  g_object_ref_sink(window_);
  gtk_window_set_title(GTK_WINDOW(window_), cfg_.title.c_str());
  gtk_window_set_icon(GTK_WINDOW(window_), window_icon());
  // The label names the window to the window manager (rules) and to tests.
  gtk_window_set_role(GTK_WINDOW(window_), cfg_.label.c_str());
  gtk_window_set_decorated(GTK_WINDOW(window_), cfg_.decorations);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), cfg_.skip_taskbar);
  gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), cfg_.skip_taskbar);
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), cfg_.focus);
  gtk_window_set_keep_above(GTK_WINDOW(window_), cfg_.always_on_top);
  always_on_top_ = cfg_.always_on_top;
  // The visual with an alpha channel must be chosen before the window is realized. Being
  // app-paintable keeps the toolkit from filling the background behind the page.
  if (cfg_.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window_);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
  }
  // Comes after the transparency step because it turns app-painting off again where a shadow can
  // be drawn, and before realizing because a title bar cannot be set later.
  if (cfg_.shadow) draw_shadow_where_possible();
  if (cfg_.resizable) {
    gtk_window_set_resizable(GTK_WINDOW(window_), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(cfg_.width), static_cast<int>(cfg_.height));
    // The minimum counts only when both sides are configured; one alone is ignored.
    if (cfg_.min_width && cfg_.min_height) {
      GdkGeometry hints{};
      hints.min_width = static_cast<int>(*cfg_.min_width);
      hints.min_height = static_cast<int>(*cfg_.min_height);
      gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
  } else {
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    apply_fixed_size(static_cast<int>(cfg_.width), static_cast<int>(cfg_.height));
  }
  // Centring wins over a configured position and is done at the end of the constructor.
  if (cfg_.x && cfg_.y && !cfg_.center) {
    gtk_window_move(GTK_WINDOW(window_), static_cast<int>(*cfg_.x), static_cast<int>(*cfg_.y));
  }

  content_manager_ = webkit_user_content_manager_new();
  // The bridge script goes in first, then the server override and the preload script, each of
  // these two only when automation supplies a text for it.
  add_document_start_script(content_manager_, kBridgeScript);
  if (automation && !automation->server_url.empty()) {
    add_document_start_script(content_manager_, server_override_script(automation->server_url).c_str());
  }
  if (automation && !automation->preload_script.empty()) {
    add_document_start_script(content_manager_, automation->preload_script.c_str());
  }
  // The handler is connected before the name is registered, so no message can arrive unheard. The
  // detail after the two colons must equal the registered name.
  g_signal_connect(content_manager_, "script-message-with-reply-received::chronodeck", G_CALLBACK(on_script_message),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_, "chronodeck", nullptr);

  view_ = new_page_view(context, related, content_manager_, automation.has_value());
  // With a clear view background, whatever the page leaves unpainted shows the window behind it
  // instead of white.
  GdkRGBA transparent = {0, 0, 0, 0};
  webkit_web_view_set_background_color(view_, &transparent);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));

  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "realize", G_CALLBACK(on_realize), this);
  // Realizing creates the underlying GDK window while nothing is on screen yet, so input and frame
  // shapes can be applied before the first show. The handlers above are connected first, so
  // on_realize sees this very call.
  gtk_widget_realize(window_);
  if (cfg_.center) center_on_display();
  page_url_ = page_url;
}

void GtkAppWindow::draw_shadow_where_possible() {
  GdkScreen* screen = gtk_widget_get_screen(window_);
  if (!client_shadow_possible(screen)) return;
  install_shadow_style(screen);
  // A hidden title bar makes the toolkit decorate the window client-side,
  // which brings the shadow (and resize edges) without any visible frame.
  gtk_window_set_titlebar(GTK_WINDOW(window_), gtk_event_box_new());
  // The toolkit draws the shadow as part of its decoration, so decoration is turned on here even
  // when the configuration asked for none.
  gtk_window_set_decorated(GTK_WINDOW(window_), TRUE);
  gtk_widget_set_app_paintable(window_, FALSE);  // the decoration is drawn with the window's background
  gtk_style_context_add_class(gtk_widget_get_style_context(window_), "chronodeck-shadow");
}

// A page marked as on demand is left alone here; its load starts with the window's first show.
void GtkAppWindow::load_page() {
  if (!cfg_.page_on_demand) request_page();
}

// The flag is set once and never cleared, so repeated shows cannot restart a page. The reload
// after a lost web process goes to WebKit directly and does not pass through here.
void GtkAppWindow::request_page() {
  if (page_requested_) return;
  page_requested_ = true;
  webkit_web_view_load_uri(view_, page_url_.c_str());
}

// The pending ready call and the timer go first, since both would call back into this object.
// Handlers are disconnected before the widgets are destroyed, because destroying them emits
// signals. The content manager has a reference of its own, which is released last.
GtkAppWindow::~GtkAppWindow() {
  readying_.reset();
  stop_load_limit();
  if (content_manager_) {
    g_signal_handlers_disconnect_by_data(content_manager_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_manager_, "chronodeck");
  }
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  // The screen outlives the window. Only make_passive_frame connects to it, so passive_ tells
  // whether there is anything to disconnect.
  if (window_ && passive_) g_signal_handlers_disconnect_by_data(gtk_widget_get_screen(window_), this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
  }
  if (content_manager_) g_object_unref(content_manager_);
}

// Maps the window at once, without the wait for the page that show goes through.
void GtkAppWindow::show_initially() {
  if (cfg_.visible) gtk_widget_show(window_);
}

// Name and payload travel as string arguments and not as part of the script's source, so quotes or
// line breaks in them cannot change the script. No callback is passed, so the outcome of the call
// is not looked at.
void GtkAppWindow::deliver_event(const std::string& event, const std::string& payload_json) {
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "e", g_variant_new_string(event.c_str()));
  g_variant_builder_add(&args, "{sv}", "p", g_variant_new_string(payload_json.c_str()));
  // The builder hands back a floating reference and WebKit only reads the
  // arguments, never taking that reference: unless it is sunk and released
  // here, every event's payload stays in this process for good.
  GVariant* arguments = g_variant_ref_sink(g_variant_builder_end(&args));
  webkit_web_view_call_async_javascript_function(view_, kDeliverEventScript, -1, arguments, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
  g_variant_unref(arguments);
}

void GtkAppWindow::deliver_events(const std::vector<std::pair<std::string, std::string>>& events) {
  // The engine takes no arrays as arguments: each event is a pair of numbered
  // arguments (e0, p0, e1, p1, ...), handed on in order by the script below.
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  std::string script = kDeliverEventsScriptStart;
  // Two events produce ipc.onEvent(e0, JSON.parse(p0), p0); followed by ipc.onEvent(e1,
  // JSON.parse(p1), p1); in one script, so a single call delivers both, in list order. Only the
  // numbered names enter the source; the texts stay arguments.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string n = std::to_string(i);
    g_variant_builder_add(&args, "{sv}", ("e" + n).c_str(), g_variant_new_string(events[i].first.c_str()));
    g_variant_builder_add(&args, "{sv}", ("p" + n).c_str(), g_variant_new_string(events[i].second.c_str()));
    script += "ipc.onEvent(e" + n + ", JSON.parse(p" + n + "), p" + n + ");";
  }
  // Closes the block that the opening part of the script leaves open.
  script += "}";
  // Sunk and released here, as in deliver_event.
  GVariant* arguments = g_variant_ref_sink(g_variant_builder_end(&args));
  webkit_web_view_call_async_javascript_function(view_, script.c_str(), -1, arguments, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr);
  g_variant_unref(arguments);
}

// Returning TRUE tells WebKit that the reply is taken care of, either already given or to follow
// later. A refused message is answered as well, so the page's call does not stay pending.
gboolean GtkAppWindow::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                         gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  JSCContext* js = jsc_value_get_context(value);
  // Commands are taken only from our own page.
  if (!is_app_uri(webkit_web_view_get_uri(self->view_)) || !jsc_value_is_string(value)) {
    JSCValue* answer = jsc_value_new_string(js, R"({"ok":false,"error":"command refused"})");
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  std::string message(text ? text : "");
  g_free(text);
  // The answer may come after this handler has returned, so the reply and the script context are
  // kept alive until then. The first answer releases both.
  webkit_script_message_reply_ref(reply);
  g_object_ref(js);
  // Copies of the answer function share this flag. It also protects the two released objects: a
  // second answer returns before it touches them.
  auto answered = std::make_shared<bool>(false);
  self->callbacks_.on_command(*self, message, [reply, js, answered](std::string json) {
    if (*answered) return;  // every call is answered exactly once
    *answered = true;
    JSCValue* answer = jsc_value_new_string(js, json.c_str());
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    webkit_script_message_reply_unref(reply);
    g_object_unref(js);
  });
  return TRUE;
}

// TRUE means the decision was made here, FALSE leaves it to WebKit's default. A request for a new
// window is dropped whatever its target, while a navigation passes only when it stays on the
// application's origin.
gboolean GtkAppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                        gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(nav);
    if (!is_app_uri(webkit_uri_request_get_uri(request))) {
      log::warn(kTarget, "refused a navigation away from the application's page");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Returning null tells WebKit that no view is made for a page that asks for a new window.
GtkWidget* GtkAppWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void GtkAppWindow::on_view_close(WebKitWebView*, gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  if (self->callbacks_.on_view_close) self->callbacks_.on_view_close(*self);
}

// A starting load takes page_loaded_ back, so a show during a reload waits again. WebKit reports a
// failed load as finished too, so a waiting show goes on in that case as well.
void GtkAppWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    self->page_loaded_ = false;
    if (self->callbacks_.on_page_load) self->callbacks_.on_page_load(*self);
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  self->page_loaded_ = true;
  if (self->show_when_loaded_) {
    // Flag and timer are cleared before going on, so the load limit cannot reveal the window a
    // second time.
    self->show_when_loaded_ = false;
    self->stop_load_limit();
    self->ready_and_reveal();
  }
}

void GtkAppWindow::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  if (!self->page_requested_) return;  // nothing was lost: the page loads when first needed
  const char* how = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ended";
  // The pages share one web process: each window loads its page again, so a
  // crash costs a moment, not the program. A page that keeps crashing at once
  // is not reloaded in a loop.
  const gint64 now = g_get_monotonic_time();
  // Times are in microseconds, and 0 means that no reload has happened yet. A process that ends 4
  // s after the last reload is only logged; one that ends 12 s after it gets its page loaded
  // again.
  if (self->last_reload_us_ != 0 && now - self->last_reload_us_ < 10 * G_USEC_PER_SEC) {
    log::error(kTarget,
               "the web process of window " + self->label() + " " + how + " again; not loading its page again");
    return;
  }
  self->last_reload_us_ = now;
  log::error(kTarget, "the web process of window " + self->label() + " " + how + "; loading its page again");
  webkit_web_view_load_uri(view, self->page_url_.c_str());
}

gboolean GtkAppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  if (self->callbacks_.on_close_request) self->callbacks_.on_close_request(*self);
  return TRUE;  // never destroyed
}

// GTK also sends this event when nothing changed, so the last values filter out empty reports.
// They are stored before the callbacks run, so a callback that leads back here compares with the
// new ones. FALSE lets GTK do its own handling too.
gboolean GtkAppWindow::on_configure(GtkWidget*, GdkEventConfigure* e, gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  const bool moved = e->x != self->last_x_ || e->y != self->last_y_;
  const bool resized = e->width != self->last_w_ || e->height != self->last_h_;
  self->last_x_ = e->x;
  self->last_y_ = e->y;
  self->last_w_ = e->width;
  self->last_h_ = e->height;
  // The frame shape is cut for one particular size, so it is cut anew before anyone hears of the
  // resize.
  if (resized && self->passive_) self->apply_frame_shape();
  if (moved && self->callbacks_.on_moved) self->callbacks_.on_moved(*self);
  if (resized && self->callbacks_.on_resized) self->callbacks_.on_resized(*self);
  return FALSE;
}

// A newly realized GDK window has no input shape, so the wanted one is applied to it here.
void GtkAppWindow::on_realize(GtkWidget*, gpointer data) { static_cast<GtkAppWindow*>(data)->apply_click_through(); }

// The two regions mean opposite things: an empty one leaves no point that takes the pointer, so
// clicks reach what lies below, while a null one removes the shape and the whole window takes
// input again.
void GtkAppWindow::apply_click_through() {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk) return;
  if (click_through_) {
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
    cairo_region_destroy(empty);
  } else {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
  }
}

// There is no way back from this: passive_ stays set, focus does nothing from then on, and
// set_click_through cannot turn input on again. Calling it again only changes the frame width,
// since the screen's signal is connected the first time only.
void GtkAppWindow::make_passive_frame(int frame_px) {
  if (!passive_) {
    g_signal_connect(gtk_widget_get_screen(window_), "composited-changed", G_CALLBACK(on_composited_changed), this);
  }
  passive_ = true;
  frame_px_ = std::max(1, frame_px);
  gtk_window_set_accept_focus(GTK_WINDOW(window_), FALSE);
  gtk_window_set_focus_on_map(GTK_WINDOW(window_), FALSE);
  click_through_ = true;
  apply_click_through();
  apply_frame_shape();
}

void GtkAppWindow::on_composited_changed(GdkScreen*, gpointer data) {
  static_cast<GtkAppWindow*>(data)->apply_frame_shape();
}

// Without a compositor a transparent window is painted opaque: only the frame
// along the edges is kept as the window's shape, so its middle never covers
// what lies below. With a compositor the page's own transparency does that.
void GtkAppWindow::apply_frame_shape() {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!passive_ || !gdk) return;
  if (gdk_screen_is_composited(gtk_widget_get_screen(window_))) {
    // A null region removes a shape left from a time without a compositor.
    gdk_window_shape_combine_region(gdk, nullptr, 0, 0);
    return;
  }
  const int w = gdk_window_get_width(gdk), h = gdk_window_get_height(gdk);
  const cairo_rectangle_int_t whole{0, 0, w, h};
  cairo_region_t* frame = cairo_region_create_rectangle(&whole);
  // With a frame of 4, a window of 800x600 loses a middle of 792x592 at (4,4). A window no more
  // than 8 wide or high has no middle and stays whole.
  if (w > 2 * frame_px_ && h > 2 * frame_px_) {
    const cairo_rectangle_int_t middle{frame_px_, frame_px_, w - 2 * frame_px_, h - 2 * frame_px_};
    cairo_region_subtract_rectangle(frame, &middle);
  }
  gdk_window_shape_combine_region(gdk, frame, 0, 0);
  cairo_region_destroy(frame);
}

// A window that is not resizable takes the size its content requests, so the request is what holds
// the size. Values below 1 are raised, because GTK reads a request of -1 as no request.
void GtkAppWindow::apply_fixed_size(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  gtk_widget_set_size_request(window_, width, height);
  gtk_window_resize(GTK_WINDOW(window_), width, height);
}

// Uses the primary monitor, or the first one when none is marked primary, and its work area, which
// leaves out panels. In an area of 1920x1040 at (0,40), a window of 800x600 goes to (560,260). A
// window larger than the area starts at its top left corner.
void GtkAppWindow::center_on_display() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  gtk_window_move(GTK_WINDOW(window_), area.x + std::max(0, (area.width - w) / 2),
                  area.y + std::max(0, (area.height - h) / 2));
}

// A window already on screen is only revealed again, which reapplies its shapes. While an earlier
// show is still waiting, another one changes nothing, so repeated calls cannot push the deadline
// back.
void GtkAppWindow::show() {
  if (gtk_widget_get_visible(window_)) {
    reveal();
    return;
  }
  if (readying_ || show_when_loaded_) return;
  show_deadline_us_ = g_get_monotonic_time() + static_cast<gint64>(kShowLimitMs) * 1000;
  if (!page_loaded_) {
    // A page loaded on demand is loaded by its first show; the window waits for it.
    show_when_loaded_ = true;
    // Does nothing when the load is already under way; the show then waits for that load.
    request_page();
    load_limit_source_ = g_timeout_add(kShowLimitMs, on_load_limit, this);
    return;
  }
  ready_and_reveal();
}

// The source id is cleared first because page_ready calls stop_load_limit, which would otherwise
// remove the source that is running now. The page is not asked to get ready, as it has not loaded.
gboolean GtkAppWindow::on_load_limit(gpointer data) {
  auto* self = static_cast<GtkAppWindow*>(data);
  self->load_limit_source_ = 0;  // this source ends by returning
  self->show_when_loaded_ = false;
  log::warn(kTarget, "the page of window " + self->label() + " did not load in time; the window is shown without it");
  self->page_ready();
  return G_SOURCE_REMOVE;
}

// May be called at any time, as an id of 0 means that no timer is running.
void GtkAppWindow::stop_load_limit() {
  if (load_limit_source_ != 0) g_source_remove(load_limit_source_);
  load_limit_source_ = 0;
}

void GtkAppWindow::ready_and_reveal() {
  // A hidden page follows the shared state only loosely; it is brought up to
  // date before the mapping, so its first painted frame is already current.
  // The page's load, when this show started it, counts against the same limit.
  const gint64 left_us = std::max<gint64>(0, show_deadline_us_ - g_get_monotonic_time());
  readying_ = std::make_unique<PageReadyCall>(view_, static_cast<unsigned>(left_us / 1000), [this] { page_ready(); });
}

// The ready call is dropped before focus is asked for; while it exists, focus would only note the
// wish again. Revealing also comes first, since focus presents only a visible window.
void GtkAppWindow::page_ready() {
  stop_load_limit();
  readying_.reset();
  reveal();
  if (focus_when_shown_) {
    focus_when_shown_ = false;
    focus();
  }
}

void GtkAppWindow::reveal() {
  gtk_widget_show(window_);
  // A window manager may pick its own place when a window is mapped, so a position set while
  // hidden is applied once more after the show.
  if (position_while_hidden_) {
    gtk_window_move(GTK_WINDOW(window_), position_while_hidden_->first, position_while_hidden_->second);
    position_while_hidden_.reset();
  }
  apply_click_through();
  apply_frame_shape();
}

// Cancels a pending show at whichever stage it is, so a late load or answer cannot bring the
// window up again. A remembered focus wish goes with it. The page's load itself carries on.
void GtkAppWindow::hide() {
  readying_.reset();
  stop_load_limit();
  show_when_loaded_ = false;
  focus_when_shown_ = false;
  gtk_widget_hide(window_);
}

// While a show is pending the wish is kept for page_ready. On a hidden window with no show under
// way the call has no effect.
void GtkAppWindow::focus() {
  if (passive_) return;
  if (readying_ || show_when_loaded_) {
    focus_when_shown_ = true;
    return;
  }
  if (gtk_widget_get_visible(window_)) gtk_window_present(GTK_WINDOW(window_));
}
void GtkAppWindow::unminimize() { gtk_window_deiconify(GTK_WINDOW(window_)); }

void GtkAppWindow::set_always_on_top(bool on) {
  always_on_top_ = on;
  gtk_window_set_keep_above(GTK_WINDOW(window_), on);
}

void GtkAppWindow::set_click_through(bool on) {
  // A passive frame stays click-through whatever is asked.
  click_through_ = on || passive_;
  apply_click_through();
}

void GtkAppWindow::set_title(const std::string& title) { gtk_window_set_title(GTK_WINDOW(window_), title.c_str()); }

// Coordinates are rounded to whole units, so 10.5 becomes 11. The last position set while hidden
// is remembered for reveal; a move of a visible window discards it.
void GtkAppWindow::set_position_logical(double x, double y) {
  const int left = static_cast<int>(std::lround(x));
  const int top = static_cast<int>(std::lround(y));
  gtk_window_move(GTK_WINDOW(window_), left, top);
  if (gtk_widget_get_visible(window_))
    position_while_hidden_.reset();
  else
    position_while_hidden_ = std::make_pair(left, top);
}

void GtkAppWindow::set_position_physical(std::int32_t x, std::int32_t y) {
  const double s = scale_factor();
  set_position_logical(x / s, y / s);
}

// A resizable window is simply resized and the user may change it afterwards; a fixed one needs
// its size request changed as well.
void GtkAppWindow::set_size_logical(double width, double height) {
  const int w = static_cast<int>(std::lround(width)), h = static_cast<int>(std::lround(height));
  if (cfg_.resizable) {
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, w), std::max(1, h));
  } else {
    apply_fixed_size(w, h);
  }
}

void GtkAppWindow::set_size_physical(std::uint32_t width, std::uint32_t height) {
  const double s = scale_factor();
  set_size_logical(std::ceil(width / s), std::ceil(height / s));
}

// There is no button event at hand here, so the drag starts as if the left button, number 1, were
// pressed at the pointer's present position on the screen. Without a pointer device nothing
// happens.
void GtkAppWindow::start_dragging() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(GTK_WINDOW(window_), 1, x, y, GDK_CURRENT_TIME);
}

// A show still waiting for its page counts as visible, so from show until the reveal callers see
// the state they asked for. A hide in between makes it false at once.
bool GtkAppWindow::is_visible() const {
  return gtk_widget_get_visible(window_) || readying_ != nullptr || show_when_loaded_;
}
bool GtkAppWindow::is_focused() const { return gtk_window_is_active(GTK_WINDOW(window_)); }

bool GtkAppWindow::is_minimized() const {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  return gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
}

bool GtkAppWindow::is_maximized() const { return gtk_window_is_maximized(GTK_WINDOW(window_)); }

std::string GtkAppWindow::title() const {
  const char* t = gtk_window_get_title(GTK_WINDOW(window_));
  return t ? t : "";
}

// GTK's scale is a whole number. It is kept at 1 or more because the physical conversions divide
// by it.
double GtkAppWindow::scale_factor() const { return std::max(1, gtk_widget_get_scale_factor(window_)); }

// GTK answers in logical units, so x 150 at scale 2 is reported as 300.
PhysicalPoint GtkAppWindow::outer_position() const {
  int x = 0, y = 0;
  gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
  const double s = scale_factor();
  return {static_cast<std::int32_t>(x * s), static_cast<std::int32_t>(y * s)};
}

// GTK's size leaves out a title bar or border that the window manager adds.
PhysicalSize GtkAppWindow::outer_size() const {
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
  const double s = scale_factor();
  return {static_cast<std::uint32_t>(std::max(0, w) * s), static_cast<std::uint32_t>(std::max(0, h) * s)};
}

std::optional<Display> GtkAppWindow::current_display() const {
  GdkDisplay* display = gdk_display_get_default();
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!display || !gdk) return std::nullopt;
  return display_of_monitor(gdk_display_get_monitor_at_window(display, gdk));
}

}  // namespace chronodeck::platform::gtk
