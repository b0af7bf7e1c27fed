#pragma once
// The application's managed state and its command handling, independent of
// the desktop backend that hosts the windows.
#include <memory>
#include <string>

#include "brix_http/sse_state.h"
#include "command/dispatcher.h"
#include "config/app_config.h"
#include "framework/command_env.h"
#include "framework/framework_commands.h"
#include "oauth/oauth_state.h"
#include "platform/desktop.h"
#include "platform/secret_store.h"
#include "platform/system.h"
#include "update/updater_commands.h"

namespace chronodeck::app {

class Application {
 public:
  Application(platform::DesktopHost& host, platform::System& system, const config::AppContext& context,
              std::unique_ptr<platform::SecretStore> secrets);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void dispatch(const std::string& caller, const std::string& name, const Json& args, framework::Reply reply) {
    dispatcher_.dispatch(caller, name, args, std::move(reply));
  }
  framework::FrameworkCommands& framework_commands() { return framework_; }

  // On the way out: every reader and sign-in wait is asked to stop.
  void shutdown();

  // The page asked for a restart ("plugin:process|restart"): the event loop
  // ends, and once the program has let go of everything it runs anew.
  bool restart_requested() const { return restart_requested_; }

 private:
  oauth::OauthState oauth_;
  brix_http::SseState sse_;
  std::unique_ptr<platform::SecretStore> secrets_;
  framework::CommandEnv env_;
  framework::FrameworkCommands framework_;
  command::Dispatcher dispatcher_;
  update::UpdaterCommands updater_;
  bool restart_requested_ = false;
};

// Every page command of `host` goes to the application's dispatcher and back.
void route_commands(platform::DesktopHost& host, Application& app);

}  // namespace chronodeck::app
