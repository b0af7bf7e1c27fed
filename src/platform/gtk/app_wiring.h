#pragma once
// How start-up joins the GTK host and the application; shared with the tests
// that assemble the program themselves.
#include "app/application.h"
#include "platform/gtk/gtk_host.h"

namespace chronodeck::platform::gtk {

// Ten small views share one web process; none of them needs GPU paths or the
// accessibility bus. Each setting keeps a value the user exported. Call before
// GTK starts.
void apply_lean_web_engine_settings();

// Every page command goes to the application's dispatcher and back.
void route_commands(GtkHost& host, Application& app);

}  // namespace chronodeck::platform::gtk
