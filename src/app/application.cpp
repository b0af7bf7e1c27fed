/*
 * Connects page commands to the state they work on: route_commands hands each one to the
 * dispatcher, and the outcome returns through the host's answer callback. A restart command only
 * sets a flag and asks the host to exit.
 */
#include "app/application.h"

#include "platform/host.h"
#include "system/system_commands.h"

namespace chronodeck::app {

// Members initialise in declaration order, so the state env_ refers to must be declared before it;
// secrets is dereferenced here and must not be null.
Application::Application(platform::DesktopHost& host, platform::System& system, const config::AppContext& context,
                         std::unique_ptr<platform::SecretStore> secrets)
    : secrets_(std::move(secrets)),
      env_{host, oauth_, sse_, *secrets_, system},
      framework_(host, context),
      dispatcher_(env_, framework_),
      updater_(update::updater_config_for(context, system, host.server_url())) {
  system::add_autostart_commands(framework_, system);
  updater_.add_to(framework_);
  framework_.add("plugin:process|restart", [this, &host](const std::string&, const Json&) {
    restart_requested_ = true;
    host.request_exit(0);
    return CommandOutcome::null();
  });
}

void route_commands(platform::DesktopHost& host, Application& app) {
  host.set_command_sink([&app](const std::string& caller, const std::string& name, const Json& args,
                               std::function<void(bool, const Json&)> answer) {
    // The answer is captured by copy so that the reply can outlive this call; a failure travels as
    // a JSON string.
    app.dispatch(caller, name, args, [answer](const CommandOutcome& outcome) {
      answer(outcome.ok(), outcome.ok() ? outcome.json() : Json(outcome.error_text()));
    });
  });
}

void Application::shutdown() {
  sse_.stop_all();
  oauth_.cancel_all();
}

}  // namespace chronodeck::app
