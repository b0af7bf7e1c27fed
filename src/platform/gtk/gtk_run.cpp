// Start-up in its fixed order on GTK: termination requests, context,
// single-instance check, log, managed state, windows, setup step, event loop.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/application.h"
#include "app/context_thread.h"
#include "app/run.h"
#include "app/setup_app.h"
#include "config/build_settings.h"
#include "framework/asset_provider.h"
#include "log/log.h"
#include "platform/gtk/app_wiring.h"
#include "platform/gtk/gtk_host.h"
#include "platform/known_folders.h"
#include "platform/presence_probe.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "presence/presence_monitor.h"
#include "shell/deep_link.h"

namespace chronodeck {
namespace {

constexpr int kFatalExit = 101;
constexpr const char* kTarget = "chronodeck::startup";

int fatal(const std::string& notice, const std::string& detail) {
  std::cerr << notice << ": " << detail << std::endl;
  return kFatalExit;
}

std::vector<std::string> argument_list(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

std::string working_folder() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

// SIGTERM, SIGINT and SIGHUP end the program like quit does. They are taken
// from the first moment of start-up: one that arrives before the event loop
// runs is kept and ends the program as soon as it would start running.
struct TerminationRequests {
  platform::gtk::GtkHost* host = nullptr;
  bool requested = false;
};

TerminationRequests& termination_requests() {
  static TerminationRequests requests;
  return requests;
}

gboolean on_termination_request(gpointer) {
  auto& requests = termination_requests();
  requests.requested = true;
  if (requests.host) requests.host->request_exit(0);
  return G_SOURCE_CONTINUE;
}

void take_termination_requests() {
  for (int signum : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signum, on_termination_request, nullptr);
}

}  // namespace

int run(int argc, char** argv) {
  // A log line to a closed standard output must not end the process.
  signal(SIGPIPE, SIG_IGN);
  take_termination_requests();
  const auto args = argument_list(argc, argv);
  shell::DeepLinks deep_links(std::vector<std::string>{std::string(config::kDeepLinkScheme)});

  // 1. The compiled context, built on a thread with a large stack; a failure
  //    here leaves nothing behind (no log folder, no instance lock).
  auto built = build_context_on_large_stack();
  if (auto* failure = std::get_if<StartupFailure>(&built)) {
    std::cerr << failure->message << std::endl;
    return kFatalExit;
  }
  const config::AppContext context = std::move(std::get<config::AppContext>(built));

  // 2. Single instance: a second launch hands over and leaves before the log or any window exists.
  auto instance =
      platform::claim_single_instance(config::kIdentifier, working_folder(), args,
                                      [&deep_links](const std::string&, const std::vector<std::string>& handed_args) {
                                        deep_links.take_from_arguments(handed_args);
                                      });
  if (instance.handed_over) return 0;
  if (instance.unsafe_folder) return fatal("running the application failed", instance.error.value_or(""));

  // Window placement and keep-above need X11; one web process without
  // accelerated compositing keeps ten views small.
  // Workaround: Wayland lets no client place its own windows or keep them
  // above others, so GTK runs on X11 (XWayland on a Wayland desktop). It can
  // go once the strips are layer-shell surfaces on Wayland.
  gdk_set_allowed_backends("x11");
  platform::gtk::apply_lean_web_engine_settings();
  if (!gtk_init_check(&argc, &argv)) return fatal("running the application failed", "cannot open the display");

  // 3. Logging.
  auto data_dir = platform::local_data_dir(config::kIdentifier);
  if (!data_dir) return fatal("running the application failed", "unknown path");
  if (auto err = log::open_log_file(*data_dir / std::string(log::kLogFolderName))) {
    return fatal("running the application failed", *err);
  }
  if (instance.error) log::warn(kTarget, "single-instance receiver unavailable: " + *instance.error);
  deep_links.take_from_arguments(args);

  // 4. Host, managed state, commands, windows.
  auto automation =
      platform::gtk::decide_automation(args, std::getenv("WEBKIT_INSPECTOR_SERVER"),
                                       std::getenv(platform::gtk::kAutomationServerVariable), config::kReleaseBuild);
  if (automation.error) return fatal("running the application failed", *automation.error);
  platform::gtk::GtkHost host(context, framework::embedded_assets(), *data_dir, automation.settings);
  Application app(host, context, platform::make_system_secret_store());
  app.framework_commands().add("plugin:deep-link|get_current", [&deep_links](const std::string&, const Json&) {
    auto current = deep_links.current();
    return CommandOutcome::value(current ? Json::array({*current}) : Json(nullptr));
  });
  platform::gtk::route_commands(host, app);
  host.create_windows();

  // 5. The setup step. The monitor is declared after the host, so it stops first.
  presence::PresenceMonitor presence(
      host, platform::make_system_presence_probe({gdk_display_get_name(gdk_display_get_default())}));
  if (auto err = setup_app(host, presence)) return fatal("the application's setup failed", *err);

  log::info(kTarget, "Chronodeck " + context.version + " started");
  // A request that came during start-up is dispatched by the loop's first turn;
  // one that an earlier turn already took ends the program here.
  termination_requests().host = &host;
  if (!termination_requests().requested) gtk_main();
  termination_requests().host = nullptr;

  presence.stop();
  app.shutdown();
  const bool restart = app.restart_requested();
  log::info(kTarget, restart ? "Chronodeck restarting" : "Chronodeck stopped");
  // Before a restart too: the new run must find the lock free, or it would
  // hand itself over to this ending one.
  instance = platform::SingleInstanceClaim();  // removes the hand-off socket, frees the lock
  log::close_log_file();
  std::fflush(nullptr);
  if (restart) {
    auto program = platform::program_path();
    const std::string why = std::holds_alternative<std::filesystem::path>(program)
                                ? platform::replace_process(std::get<std::filesystem::path>(program), args)
                                : std::get<std::string>(program);
    std::cerr << "restarting failed: " << why << std::endl;
  }
  // A worker-pool task (an HTTP request can wait up to 30 s) may still hold the
  // managed state: end here instead of tearing it down under that task. The
  // web processes end with their connection to this one.
  _exit(host.exit_code());
}

}  // namespace chronodeck
