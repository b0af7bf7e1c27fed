#pragma once
// The operating system's services beside the desktop: the program file and
// its restart, the user's folders, the credential store, the presence probe,
// the single-instance guard, the URL-scheme registration and autostart. The
// backend's side makes it (main.cpp) and hands it to the portable code, which
// calls no free platform function; tests give it folders of their own.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/autostart.h"
#include "platform/presence_probe.h"
#include "platform/secret_store.h"
#include "platform/single_instance.h"
#include "platform/url_scheme.h"

namespace chronodeck::platform {

class System {
 public:
  virtual ~System() = default;

  // The full path of the running program file (see process.h); an error text
  // when the system does not tell.
  virtual std::variant<std::filesystem::path, std::string> program_path() = 0;
  // Replaces this process by `program` run with `args`; returns only on failure, with the error text.
  virtual std::string replace_process(const std::filesystem::path& program, const std::vector<std::string>& args) = 0;

  // Known folders of the user, joined with the application identifier; nothing
  // when the system cannot give the folder.
  virtual std::optional<std::filesystem::path> local_data_dir() = 0;
  virtual std::optional<std::filesystem::path> roaming_data_dir() = 0;

  // The single-instance check (see single_instance.h); `on_second_launch` gets
  // later launches on the main thread once the event loop runs.
  virtual SingleInstanceClaim claim_single_instance(const std::string& working_folder,
                                                    const std::vector<std::string>& args,
                                                    SecondLaunchHandler on_second_launch) = 0;

  // The credential store of the desktop session.
  virtual std::unique_ptr<SecretStore> make_secret_store() = 0;
  // The session's presence probe; main thread.
  virtual std::unique_ptr<PresenceProbe> make_presence_probe(const PresenceProbeSources& sources) = 0;

  // The machine-wide URL-scheme registration for `program_path`. Blocking.
  virtual SchemeRegistration register_url_scheme(const std::string& program_path) = 0;
  virtual bool is_url_scheme_registered(const std::string& program_path) = 0;

  // The user's autostart entry for `program_path`, or an error text when the
  // system gives no place for it.
  virtual std::variant<std::unique_ptr<Autostart>, std::string> autostart(const std::string& program_path) = 0;
};

}  // namespace chronodeck::platform
