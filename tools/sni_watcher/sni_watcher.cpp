// A minimal StatusNotifier watcher for tests: it owns the watcher's name on the
// session bus, accepts item registrations and prints each as one line
// "registered <bus name> <object path>" on standard output. It says a host is
// present, so indicators show themselves (and export their menus) to it.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// GDBus checks incoming calls against this XML before calling the handlers, so a method's argument
// types and the property names they see are those declared here.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)";

// Each entry is a bus name directly followed by an object path. Entries stay in arrival order, and
// repeated registrations are kept as duplicates.
std::vector<std::string> items;

// Handles both declared methods. A host registration skips the block and just gets the empty
// reply, since on_get reports a host in any case.
void on_call(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* interface, const gchar* method,
             GVariant* params, GDBusMethodInvocation* invocation, gpointer) {
  if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
    // "&s" borrows the string from params, so it must not be freed here.
    const gchar* service = nullptr;
    g_variant_get(params, "(&s)", &service);
    // An item names either its object path (on the caller's connection) or a bus name.
    const std::string name = service[0] == '/' ? sender : service;
    // From caller ":1.42", "/org/demo/Item" gives ":1.42 /org/demo/Item", while "org.demo.App"
    // gives "org.demo.App /StatusNotifierItem".
    const std::string object = service[0] == '/' ? service : "/StatusNotifierItem";
    items.push_back(name + object);
    std::printf("registered %s %s\n", name.c_str(), object.c_str());
    // Output to a pipe is block-buffered, so without the flush a waiting test would not see the
    // line in time.
    std::fflush(stdout);
    g_dbus_connection_emit_signal(bus, nullptr, path, interface, "StatusNotifierItemRegistered",
                                  g_variant_new("(s)", items.back().c_str()), nullptr);
  }
  // Null sends an empty reply, matching methods without out arguments. The call also consumes the
  // invocation, so it must come last and run once.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* on_get(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                 gpointer) {
  if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
  if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
  // Only RegisteredStatusNotifierItems is left here. Giving the type up front makes an empty list
  // a valid "as" value.
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const auto& item : items) g_variant_builder_add(&list, "s", item.c_str());
  return g_variant_builder_end(&list);
}

const GDBusInterfaceVTable kVtable = {on_call, on_get, nullptr, {}};

// Runs once the bus is connected but before the name is requested, so the object is already
// exported when clients see the name appear.
void on_bus(GDBusConnection* bus, const gchar*, gpointer data) {
  auto* info = static_cast<GDBusNodeInfo*>(data);
  g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", info->interfaces[0], &kVtable, nullptr, nullptr,
                                    nullptr);
}

void on_name(GDBusConnection*, const gchar* name, gpointer) {
  std::printf("watching %s\n", name);
  std::fflush(stdout);
}

// Also runs when no bus connection can be made, or when the name is lost later on.
void on_name_lost(GDBusConnection*, const gchar* name, gpointer) {
  std::fprintf(stderr, "sni_watcher: cannot own %s\n", name);
  std::exit(1);
}

}  // namespace

int main() {
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, on_bus, on_name,
                 on_name_lost, info, nullptr);
  // No callback quits the loop, so the process ends through on_name_lost or a signal.
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_dbus_node_info_unref(info);
  return 1;
}
