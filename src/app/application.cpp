#include "app/application.h"

#include "platform/host.h"
#include "system/system_commands.h"

namespace chronodeck {

Application::Application(platform::Host& host, const config::AppContext& context,
                         std::unique_ptr<platform::SecretStore> secrets)
    : secrets_(std::move(secrets)),
      env_{host, oauth_, sse_, *secrets_},
      framework_(host, context),
      dispatcher_(env_, framework_),
      updater_(update::updater_config_for(context)) {
  system::add_autostart_commands(framework_);
  updater_.add_to(framework_);
  framework_.add("plugin:process|restart", [this, &host](const std::string&, const Json&) {
    restart_requested_ = true;
    host.request_exit(0);
    return CommandOutcome::null();
  });
}

void Application::shutdown() {
  sse_.stop_all();
  oauth_.cancel_all();
}

}  // namespace chronodeck
