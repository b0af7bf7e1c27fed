// The session's presence on Linux: idle time from the X server's
// MIT-SCREEN-SAVER extension, away from logind's view of the session.
//
// Both connections are the probe's own, opened lazily on the thread that
// uses the probe (never GTK's display or GLib's shared bus singletons), so
// the presence thread shares no connection with the main loop.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gio/gio.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log/log.h"
#include "platform/linux/gobject_ptr.h"
#include "platform/presence_probe.h"

namespace chronodeck::platform {
namespace {

constexpr const char* kTarget = "chronodeck::presence";

// --- X I/O errors -----------------------------------------------------------
//
// Xlib ends the process when a connection breaks: its default I/O error
// handler (and GTK's, installed for GTK's own display) exits. The probe only
// reads the idle time, so losing its X server must cost the idle time, not the
// process. Xlib has one I/O error handler for the whole process; ours returns
// for the probe's connections and passes every other connection to the
// handler it replaced. The per-connection exit handler (libX11 1.7+) then
// returns instead of exiting, and the probe marks the connection as lost.

std::mutex g_own_displays_mutex;
std::vector<Display*> g_own_displays;  // guarded by g_own_displays_mutex
std::atomic<XIOErrorHandler> g_previous_io_handler{nullptr};

bool is_own_display(Display* display) {
  std::lock_guard lock(g_own_displays_mutex);
  return std::find(g_own_displays.begin(), g_own_displays.end(), display) != g_own_displays.end();
}

int io_error_handler(Display* display) {
  if (is_own_display(display)) return 0;
  XIOErrorHandler previous = g_previous_io_handler.load();
  return previous ? previous(display) : 0;
}

void install_io_error_handler() {
  static std::mutex install_mutex;
  std::lock_guard lock(install_mutex);
  XIOErrorHandler previous = XSetIOErrorHandler(io_error_handler);
  // Installed again after someone else replaced it: keep chaining to theirs, never to ourselves.
  if (previous != io_error_handler) g_previous_io_handler.store(previous);
}

void own_display(Display* display) {
  std::lock_guard lock(g_own_displays_mutex);
  g_own_displays.push_back(display);
}

void disown_display(Display* display) {
  std::lock_guard lock(g_own_displays_mutex);
  std::erase(g_own_displays, display);
}

// Idle time of one X display over a connection of its own. Reconnects on the
// next reading after the server went away.
class XIdleReader {
 public:
  explicit XIdleReader(std::string display_name) : display_name_(std::move(display_name)) {}
  ~XIdleReader() { close(); }
  XIdleReader(const XIdleReader&) = delete;
  XIdleReader& operator=(const XIdleReader&) = delete;

  std::optional<std::uint64_t> idle_seconds() {
    if (!display_ && !open()) return std::nullopt;
    const Status ok = XScreenSaverQueryInfo(display_, DefaultRootWindow(display_), info_);
    if (lost_) {
      report_once("the connection to X display " + display_name_ + " was lost");
      close();
      return std::nullopt;
    }
    if (!ok) {
      report_once("X display " + display_name_ + " gave no screen-saver information");
      return std::nullopt;
    }
    return static_cast<std::uint64_t>(info_->idle / 1000);  // milliseconds, truncated to whole seconds
  }

 private:
  static void on_connection_lost(Display*, void* reader) { static_cast<XIdleReader*>(reader)->lost_ = true; }

  bool open() {
    if (display_name_.empty()) {
      report_once("no X display is set");
      return false;
    }
    install_io_error_handler();
    display_ = XOpenDisplay(display_name_.c_str());
    if (!display_) {
      report_once("cannot open X display " + display_name_);
      return false;
    }
    own_display(display_);
    lost_ = false;
    XSetIOErrorExitHandler(display_, on_connection_lost, this);
    int event_base = 0;
    int error_base = 0;
    if (!XScreenSaverQueryExtension(display_, &event_base, &error_base) || lost_) {
      report_once("X display " + display_name_ + " has no MIT-SCREEN-SAVER extension");
      close();
      return false;
    }
    info_ = XScreenSaverAllocInfo();
    if (!info_) {
      close();
      return false;
    }
    return true;
  }

  void close() {
    if (info_) XFree(info_);
    info_ = nullptr;
    if (!display_) return;
    XCloseDisplay(display_);  // a lost connection comes back through our handlers, which return
    disown_display(display_);
    display_ = nullptr;
  }

  void report_once(const std::string& why) {
    if (reported_) return;
    reported_ = true;
    log::warn(kTarget, "idle time unavailable, counting as no idle time: " + why);
  }

  std::string display_name_;
  Display* display_ = nullptr;
  XScreenSaverInfo* info_ = nullptr;
  bool lost_ = false;  // set by Xlib's exit handler on this thread
  bool reported_ = false;
};

// --- logind ---------------------------------------------------------------

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";
constexpr const char* kUserInterface = "org.freedesktop.login1.User";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
// Short, so a stuck bus delays a round (and a stop) by little; the next round asks again.
constexpr int kCallTimeoutMs = 500;

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct VariantUnref {
  void operator()(GVariant* v) const { g_variant_unref(v); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

using ConnectionPtr = GObjectPtr<GDBusConnection>;

// Whether the login manager counts this process's session as away: locked, or
// not the active session of its seat (the user switched to another one).
class LogindSessionReader {
 public:
  LogindSessionReader(std::string bus_address, std::string session_id)
      : bus_address_(std::move(bus_address)), session_id_(std::move(session_id)) {}

  std::optional<bool> session_away() {
    std::string why;
    auto away = query(why);
    if (!away) {
      // The session may have been replaced or the bus restarted: find both again next time.
      session_path_.clear();
      if (connection_ && g_dbus_connection_is_closed(connection_.get())) connection_.reset();
      if (!reported_) log::warn(kTarget, "session lock state unavailable, counting as present: " + why);
      reported_ = true;
    }
    return away;
  }

 private:
  std::optional<bool> query(std::string& why) {
    if (!connection_ && !connect(why)) return std::nullopt;
    if (session_path_.empty() && !find_session(why)) return std::nullopt;
    auto reply = call(session_path_.c_str(), kPropertiesInterface, "GetAll", g_variant_new("(s)", kSessionInterface),
                      "(a{sv})", why);
    if (!reply) return std::nullopt;
    VariantPtr properties(g_variant_get_child_value(reply.get(), 0));
    gboolean active = FALSE;
    gboolean locked = FALSE;
    if (!g_variant_lookup(properties.get(), "Active", "b", &active)) {
      why = "the session has no Active property";
      return std::nullopt;
    }
    // Older login managers have no lock hint; the active state alone then decides.
    g_variant_lookup(properties.get(), "LockedHint", "b", &locked);
    return locked || !active;
  }

  bool connect(std::string& why) {
    GError* raw = nullptr;
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    ConnectionPtr connection(
        g_dbus_connection_new_for_address_sync(bus_address_.c_str(), flags, nullptr, nullptr, &raw));
    ErrorPtr error(raw);
    if (!connection) {
      why = error ? error->message : "cannot connect to the system bus";
      return false;
    }
    // A bus that goes away must cost the lock state, not the process.
    g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
    connection_ = std::move(connection);
    return true;
  }

  // The session this process was started in; failing that, the session that
  // holds this process; failing that (started as a user service), the
  // user's graphical session.
  bool find_session(std::string& why) {
    if (!session_id_.empty()) {
      if (auto path = object_path_reply(call(kLogindPath, kManagerInterface, "GetSession",
                                             g_variant_new("(s)", session_id_.c_str()), "(o)", why))) {
        session_path_ = *path;
        return true;
      }
    }
    if (auto path = object_path_reply(call(kLogindPath, kManagerInterface, "GetSessionByPID",
                                           g_variant_new("(u)", static_cast<guint32>(getpid())), "(o)", why))) {
      session_path_ = *path;
      return true;
    }
    auto user = object_path_reply(call(kLogindPath, kManagerInterface, "GetUser",
                                       g_variant_new("(u)", static_cast<guint32>(getuid())), "(o)", why));
    if (!user) return false;
    auto display =
        call(user->c_str(), kPropertiesInterface, "Get", g_variant_new("(ss)", kUserInterface, "Display"), "(v)", why);
    if (!display) return false;
    VariantPtr boxed(g_variant_get_child_value(display.get(), 0));
    VariantPtr value(g_variant_get_variant(boxed.get()));
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE("(so)"))) {
      why = "the user's display session has an unexpected type";
      return false;
    }
    const gchar* id = nullptr;
    const gchar* path = nullptr;
    g_variant_get(value.get(), "(&s&o)", &id, &path);
    if (std::string_view(path) == "/") {
      why = "this process belongs to no login session";
      return false;
    }
    session_path_ = path;
    return true;
  }

  // Takes ownership of `args` (floating).
  VariantPtr call(const char* path, const char* interface, const char* method, GVariant* args, const char* reply_type,
                  std::string& why) {
    GError* raw = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection_.get(), kLogindName, path, interface, method, args,
                                                  G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  kCallTimeoutMs, nullptr, &raw);
    ErrorPtr error(raw);
    if (!reply) why = std::string(method) + ": " + (error ? error->message : "no reply");
    return VariantPtr(reply);
  }

  static std::optional<std::string> object_path_reply(const VariantPtr& reply) {
    if (!reply) return std::nullopt;
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "(&o)", &path);
    return std::string(path);
  }

  std::string bus_address_;
  std::string session_id_;
  ConnectionPtr connection_;
  std::string session_path_;
  bool reported_ = false;
};

class SystemPresenceProbe final : public PresenceProbe {
 public:
  SystemPresenceProbe(std::string x_display, std::string bus_address, std::string session_id)
      : idle_(std::move(x_display)), session_(std::move(bus_address), std::move(session_id)) {}

  std::optional<std::uint64_t> idle_seconds() override { return idle_.idle_seconds(); }
  std::optional<bool> session_away() override { return session_.session_away(); }

 private:
  XIdleReader idle_;
  LogindSessionReader session_;
};

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string system_bus_address() {
  GError* raw = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw);
  ErrorPtr error(raw);
  if (!address) return "";
  std::string out(address);
  g_free(address);
  return out;
}

}  // namespace

std::unique_ptr<PresenceProbe> make_system_presence_probe(const PresenceProbeSources& sources) {
  std::string x_display = sources.x_display.empty() ? environment("DISPLAY") : sources.x_display;
  std::string bus = sources.system_bus_address.empty() ? system_bus_address() : sources.system_bus_address;
  std::string session = sources.session_id.empty() ? environment("XDG_SESSION_ID") : sources.session_id;
  return std::make_unique<SystemPresenceProbe>(std::move(x_display), std::move(bus), std::move(session));
}

}  // namespace chronodeck::platform
