/*
 * Builds the Linux and GTK implementations on the stack, where they outlive `run`, and returns its
 * exit code.
 */
#include "app/run.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/linux/linux_system.h"

int main(int argc, char** argv) {
  chronodeck::platform::LinuxSystem system;
  chronodeck::platform::gtk::GtkBackend backend;
  return chronodeck::app::run(argc, argv, backend, system);
}
