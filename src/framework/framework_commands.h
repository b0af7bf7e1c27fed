#pragma once
// The framework's own commands that the page reaches as "plugin:<area>|<command>":
// events between windows, the window and display interface, log forwarding, app
// facts and the opener. Every call is first checked against the permission set.
#include <functional>
#include <map>
#include <string>

#include "base/command_outcome.h"
#include "config/app_config.h"
#include "framework/command_guard.h"

namespace chronodeck::platform {
class Host;
}

namespace chronodeck::framework {

class FrameworkCommands {
 public:
  using Handler = std::function<CommandOutcome(const std::string& caller, const Json& args)>;

  FrameworkCommands(platform::Host& host, const config::AppContext& context);

  // Answers through `reply` exactly once, on the main thread: at once for a
  // handler added with `add`, later for one added with `add_blocking`.
  void invoke(const std::string& caller, const std::string& identifier, const Json& args, Reply reply);

  // Later facilities (updater, autostart, process, deep link) add their commands here.
  void add(const std::string& identifier, Handler handler);
  // A handler that waits (network, files): it runs on the worker pool and may
  // touch no window.
  void add_blocking(const std::string& identifier, Handler handler);

 private:
  void add_event_commands();
  void add_window_commands();
  void add_app_commands();

  platform::Host& host_;
  const config::AppContext& context_;
  struct Entry {
    Handler handler;
    bool blocking = false;
  };
  std::map<std::string, Entry, std::less<>> handlers_;
};

}  // namespace chronodeck::framework
