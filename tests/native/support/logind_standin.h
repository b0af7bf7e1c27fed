/*
 * Answers login1 calls over a real D-Bus connection from a worker thread while the test's thread
 * changes the answers. start() launches the bus; serve() then starts the thread, which connects,
 * registers three objects, claims the name, reports the result through a condition variable and
 * runs a GLib main loop that dispatches the handlers. Handlers and setters share the session flags
 * and look-up switches under one mutex, so a change shows in the next answer. serve() is for one
 * call per object, since it creates the loop and the thread.
 */
#pragma once
// logind cannot run inside a test (it needs systemd as the init process), so
// this stands in for the part of org.freedesktop.login1 that the presence
// probe reads, on a private dbus-daemon of its own: the manager's session
// look-ups, one session with Active and LockedHint, and one user with its
// graphical session. The test changes the session's state and which look-ups
// succeed while the probe runs.
#include <gio/gio.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/reporting_child.h"

namespace chronodeck::test_support {

class LogindStandin {
 public:
  static constexpr const char* kSessionId = "c7";
  static constexpr const char* kSessionPath = "/org/freedesktop/login1/session/c7";
  // Fixed whatever user runs the test: GetUser compares the real user id and then hands out this
  // path.
  static constexpr const char* kUserPath = "/org/freedesktop/login1/user/_1000";

  // Which of the manager's ways to find the session succeed.
  struct Lookups {
    bool by_id = true;            // GetSession(kSessionId)
    bool by_pid = true;           // GetSessionByPID(this process)
    // When false, GetUser still succeeds and the user's Display property names no session instead.
    bool by_user_display = true;  // GetUser(this user) -> Display
  };

  // Starts the private bus; nothing serves login1 on it until serve().
  static std::unique_ptr<LogindStandin> start() {
    // --nofork keeps the daemon our direct child, so terminate() signals and reaps the right
    // process. The address it prints on the report descriptor becomes address().
    auto bus = ReportingChild::start({"dbus-daemon", "--session", "--nofork", "--nosyslog",
                                      "--print-address=" + std::to_string(ReportingChild::kReportFd)});
    if (!bus) return nullptr;
    return std::unique_ptr<LogindStandin>(new LogindStandin(std::move(bus)));
  }

  ~LogindStandin() {
    if (loop_) {
      // The quit is queued on the worker's context and so runs inside the loop. A direct
      // g_main_loop_quit() could come before g_main_loop_run() and be lost, leaving the join below
      // waiting forever. After a failed serve() the loop never runs and the thread ends by itself.
      g_main_context_invoke(
          context_,
          [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
          },
          loop_);
    }
    // The join comes before the unrefs because run() uses both the loop and the context. bus_ is
    // destroyed after this body, so without stop_bus() the worker closes its connection while the
    // bus is still up.
    if (thread_.joinable()) thread_.join();
    if (loop_) g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  LogindStandin(const LogindStandin&) = delete;
  LogindStandin& operator=(const LogindStandin&) = delete;

  const std::string& address() const { return bus_->report(); }

  // Takes the login1 name on the bus and answers from then on. False when it could not.
  bool serve() {
    // Created before the thread starts, since run() and the destructor both use it.
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    // The predicate covers a worker that reports before this wait begins, as well as spurious
    // wake-ups.
    ready_changed_.wait(lock, [this] { return ready_ != Ready::starting; });
    return ready_ == Ready::serving;
  }

  // Ends the message bus itself, as when the system bus restarts.
  void stop_bus() { bus_->terminate(); }

  // Changes what later property reads return; no PropertiesChanged signal is sent.
  void set_session(bool locked, bool active) {
    std::lock_guard lock(mutex_);
    locked_ = locked;
    active_ = active;
  }
  void set_lookups(Lookups lookups) {
    std::lock_guard lock(mutex_);
    lookups_ = lookups;
  }
  // Manager calls in arrival order, e.g. "GetSessionByPID".
  std::vector<std::string> manager_calls() {
    std::lock_guard lock(mutex_);
    return manager_calls_;
  }

 private:
  enum class Ready { starting, serving, failed };

  explicit LogindStandin(std::unique_ptr<ReportingChild> bus) : bus_(std::move(bus)), context_(g_main_context_new()) {}

  // run() picks the interfaces by position, so their order here must stay Manager, Session, User.
  // GDBus checks argument types against this description before calling on_method, which lets the
  // handler unpack them without a check.
  static constexpr const char* kIntrospection =
      "<node>"
      " <interface name='org.freedesktop.login1.Manager'>"
      "  <method name='GetSession'><arg type='s' direction='in'/><arg type='o' direction='out'/></method>"
      "  <method name='GetSessionByPID'><arg type='u' direction='in'/><arg type='o' direction='out'/></method>"
      "  <method name='GetUser'><arg type='u' direction='in'/><arg type='o' direction='out'/></method>"
      " </interface>"
      " <interface name='org.freedesktop.login1.Session'>"
      "  <property name='Id' type='s' access='read'/>"
      "  <property name='Active' type='b' access='read'/>"
      "  <property name='LockedHint' type='b' access='read'/>"
      " </interface>"
      " <interface name='org.freedesktop.login1.User'>"
      "  <property name='Display' type='(so)' access='read'/>"
      " </interface>"
      "</node>";

  void set_ready(Ready r) {
    std::lock_guard lock(mutex_);
    ready_ = r;
    ready_changed_.notify_all();
  }

  void run() {
    // Objects registered below get their calls dispatched on the context that is the thread
    // default at that moment. Without this push they would go to the global default context, which
    // this thread does not run.
    g_main_context_push_thread_default(context_);
    GError* error = nullptr;
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* connection =
        g_dbus_connection_new_for_address_sync(address().c_str(), flags, nullptr, nullptr, &error);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    std::vector<guint> registrations;
    bool ok = connection != nullptr;
    if (ok) {
      // Losing the bus, as in stop_bus(), must not end the test process.
      g_dbus_connection_set_exit_on_close(connection, FALSE);
      // The third entry, the property setter, is null because the described properties are all
      // read-only.
      static const GDBusInterfaceVTable vtable = {on_method, on_get_property, nullptr, {}};
      // The objects are registered before the name is requested, so a client that sees the name
      // owned finds them in place.
      registrations.push_back(g_dbus_connection_register_object(connection, "/org/freedesktop/login1",
                                                                node->interfaces[0], &vtable, this, nullptr, nullptr));
      registrations.push_back(g_dbus_connection_register_object(connection, kSessionPath, node->interfaces[1], &vtable,
                                                                this, nullptr, nullptr));
      registrations.push_back(g_dbus_connection_register_object(connection, kUserPath, node->interfaces[2], &vtable,
                                                                this, nullptr, nullptr));
      GVariant* reply = g_dbus_connection_call_sync(
          connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.login1", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
          G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
      // Stays 0 when no reply comes within 5000 ms, which counts as failure just like a reply that
      // the name is already owned.
      guint32 result = 0;
      if (reply) {
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
      }
      ok = result == 1;  // PRIMARY_OWNER
    }
    if (error) g_error_free(error);
    // Reported before the loop runs; calls that arrive in between wait on the context until it
    // does.
    set_ready(ok ? Ready::serving : Ready::failed);
    if (ok) g_main_loop_run(loop_);
    if (connection) {
      for (guint id : registrations) g_dbus_connection_unregister_object(connection, id);
      g_dbus_connection_close_sync(connection, nullptr, nullptr);
      g_object_unref(connection);
    }
    g_dbus_node_info_unref(node);
    g_main_context_pop_thread_default(context_);
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* args,
                        GDBusMethodInvocation* invocation, gpointer self) {
    auto* me = static_cast<LogindStandin*>(self);
    std::lock_guard lock(me->mutex_);
    me->manager_calls_.emplace_back(method);
    const std::string name(method);
    bool found = false;
    const char* path = kSessionPath;
    if (name == "GetSession") {
      const gchar* id = nullptr;
      g_variant_get(args, "(&s)", &id);
      // Both the switch and the exact id must match: "c7" is found, "c8" gets the error below.
      found = me->lookups_.by_id && std::string(id) == kSessionId;
    } else if (name == "GetSessionByPID") {
      guint32 pid = 0;
      g_variant_get(args, "(u)", &pid);
      found = me->lookups_.by_pid && pid == static_cast<guint32>(getpid());
    } else if (name == "GetUser") {
      guint32 uid = 0;
      g_variant_get(args, "(u)", &uid);
      found = uid == static_cast<guint32>(getuid());
      path = kUserPath;
    }
    if (found) {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path));
    } else {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.login1.NoSuchSession",
                                                 "No session found");
    }
  }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                   GError**, gpointer self) {
    auto* me = static_cast<LogindStandin*>(self);
    std::lock_guard lock(me->mutex_);
    const std::string name(property);
    // The property names do not overlap between the two interfaces, so the name alone picks the
    // answer.
    if (name == "Id") return g_variant_new_string(kSessionId);
    if (name == "Active") return g_variant_new_boolean(me->active_);
    if (name == "LockedHint") return g_variant_new_boolean(me->locked_);
    // Display: the user's graphical session, or none ("", "/").
    return me->lookups_.by_user_display ? g_variant_new("(so)", kSessionId, kSessionPath)
                                        : g_variant_new("(so)", "", "/");
  }

  std::unique_ptr<ReportingChild> bus_;
  GMainContext* context_;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable ready_changed_;
  Ready ready_ = Ready::starting;
  // Until the test changes it, the session is unlocked and active and the look-ups succeed.
  bool locked_ = false;
  bool active_ = true;
  Lookups lookups_;
  std::vector<std::string> manager_calls_;
};

}  // namespace chronodeck::test_support
