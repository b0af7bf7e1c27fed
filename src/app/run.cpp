// Start-up in its fixed order: termination requests, context, single-instance
// check, display, log, host, managed state, windows, setup step, event loop,
// and the orderly end. The desktop backend supplies what each step asks for.
#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/application.h"
#include "app/context_thread.h"
#include "app/setup_app.h"
#include "framework/asset_provider.h"
#include "log/log.h"
#include "log/log_file.h"
#include "platform/desktop.h"
#include "platform/system.h"
#include "presence/presence_monitor.h"
#include "shell/deep_link.h"

namespace chronodeck::app {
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
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

// SIGTERM, SIGINT and SIGHUP end the program like quit does. They are taken
// from the first moment of start-up: one that arrives before the event loop
// runs is kept and ends the program as soon as it would start running.
struct TerminationRequests {
  platform::Host* host = nullptr;
  bool requested = false;
};

TerminationRequests& termination_requests() {
  static TerminationRequests requests;
  return requests;
}

void on_termination_request() {
  auto& requests = termination_requests();
  requests.requested = true;
  if (requests.host) requests.host->request_exit(0);
}

}  // namespace

int run(int argc, char** argv, platform::Backend& backend, platform::System& system) {
  backend.take_process_signals(on_termination_request);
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
  auto instance = system.claim_single_instance(
      working_folder(), args, [&deep_links](const std::string&, const std::vector<std::string>& handed_args) {
        deep_links.take_from_arguments(handed_args);
      });
  if (instance.handed_over) return 0;
  if (instance.unsafe_folder) return fatal("running the application failed", instance.error.value_or(""));

  if (auto err = backend.start_display(argc, argv)) return fatal("running the application failed", *err);

  // 3. Logging.
  auto data_dir = system.local_data_dir();
  if (!data_dir) return fatal("running the application failed", "unknown path");
  // The data folder holds the log and the page's storage: one left open to
  // others (by hand, or by an older build) is closed before anything goes in.
  if (auto err = log::create_private_folders(*data_dir)) return fatal("running the application failed", *err);
  if (auto err = log::open_log_file(*data_dir / std::string(log::kLogFolderName))) {
    return fatal("running the application failed", *err);
  }
  if (instance.error) log::warn(kTarget, "single-instance receiver unavailable: " + *instance.error);
  deep_links.take_from_arguments(args);

  // 4. Host, managed state, commands, windows.
  auto made = backend.make_host({context, framework::page_files_of(framework::embedded_assets()), *data_dir, args});
  if (auto* err = std::get_if<std::string>(&made)) {
    log::error(kTarget, "running the application failed: " + *err);  // a start from the menu has no standard error
    return fatal("running the application failed", *err);
  }
  platform::DesktopHost& host = *std::get<std::unique_ptr<platform::DesktopHost>>(made);
  Application app(host, system, context, system.make_secret_store());
  app.framework_commands().add("plugin:deep-link|get_current", [&deep_links](const std::string&, const Json&) {
    auto current = deep_links.current();
    return CommandOutcome::value(current ? Json::array({*current}) : Json(nullptr));
  });
  route_commands(host, app);
  host.create_windows();

  // 5. The setup step. The monitor is declared after the host, so it stops first.
  presence::PresenceMonitor presence(host, system.make_presence_probe({backend.display_name()}));
  if (auto err = setup_app(host, presence)) {
    log::error(kTarget, "the application's setup failed: " + *err);
    return fatal("the application's setup failed", *err);
  }

  log::info(kTarget, "Chronodeck " + context.version + " started");
  // A request that came during start-up is dispatched by the loop's first turn;
  // one that an earlier turn already took ends the program here.
  termination_requests().host = &host;
  if (!termination_requests().requested) backend.run_event_loop();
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
    // The new run starts as this one did, but a deep link it was started with
    // has been taken already.
    auto program = system.program_path();
    const std::string why = std::holds_alternative<std::filesystem::path>(program)
                                ? system.replace_process(std::get<std::filesystem::path>(program),
                                                         shell::without_deep_links(args, deep_links.schemes()))
                                : std::get<std::string>(program);
    std::cerr << "restarting failed: " << why << std::endl;
  }
  // A worker-pool task (an HTTP request can wait up to 30 s) may still hold the
  // managed state: end here instead of tearing it down under that task. The
  // web processes end with their connection to this one.
  std::_Exit(host.exit_code());
}

}  // namespace chronodeck::app
