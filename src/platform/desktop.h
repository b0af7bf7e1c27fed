#pragma once
// The desktop backend as start-up drives it: process signals, the display,
// the host of the windows and the event loop. Start-up (app/run.cpp) keeps the
// order of the steps; a backend only supplies what it is asked for.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "config/app_config.h"
#include "platform/host.h"

namespace chronodeck::platform {

// One file of the embedded page: its bytes and media type.
struct PageFile {
  std::string bytes;
  std::string mime_type;
};
// The page file for an address path ("/index.html?win=strip"); nothing when
// the page has no such file. Called on the main thread.
using PageFiles = std::function<std::optional<PageFile>(std::string_view path)>;

// The host of the application's windows, as start-up sets it up.
class DesktopHost : public Host {
 public:
  // Receives each page command: (calling window, command name, arguments, answer).
  using CommandSink = std::function<void(const std::string& caller, const std::string& name, const Json& args,
                                         std::function<void(bool ok, const Json& value_or_error)> answer)>;

  // Every page command goes to `sink`; without one each is answered "not found".
  virtual void set_command_sink(CommandSink sink) = 0;
  // Creates every window of the table in table order and shows the visible ones.
  virtual void create_windows() = 0;
  // The code `request_exit` was given, 0 when the loop ended otherwise.
  virtual int exit_code() const = 0;
  // The server address an automated run was given in place of the compiled
  // one; empty for a normal run. The pages get it too: every call of the run
  // goes there, the update check included.
  virtual std::string server_url() const { return {}; }
};

struct HostSetup {
  const config::AppContext& context;
  PageFiles page_files;
  std::filesystem::path data_dir;  // the page's storage and the tray's files live below it
  std::vector<std::string> args;   // the program's command line, the program path first
};

class Backend {
 public:
  virtual ~Backend() = default;

  // From the first moment of start-up: a broken pipe does not end the process,
  // and each request to end it (SIGTERM, SIGINT, SIGHUP on Linux) calls
  // `on_request` on the main thread once the event loop runs.
  virtual void take_process_signals(std::function<void()> on_request) = 0;
  // Connects to the desktop; may take the backend's own options out of the
  // command line. An error text when there is no display to use.
  virtual std::optional<std::string> start_display(int& argc, char**& argv) = 0;
  // The display connected to, as the presence probe names it.
  virtual std::string display_name() = 0;
  // The host of the windows; an error text ends start-up.
  virtual std::variant<std::unique_ptr<DesktopHost>, std::string> make_host(HostSetup setup) = 0;
  // Runs the event loop until the host's `request_exit`.
  virtual void run_event_loop() = 0;
};

}  // namespace chronodeck::platform
