#pragma once
// The system services on Linux: /proc and execv for the program, the XDG
// folders, flock and a Unix socket for the single instance, the Secret
// Service, X11 and logind for presence, desktop entries for the URL scheme
// and autostart.
#include <filesystem>

#include "platform/system.h"

namespace chronodeck::platform {

struct LinuxSystemFolders {
  // The user's configuration folder for the autostart entry; empty: from the
  // environment ($XDG_CONFIG_HOME, else ~/.config).
  std::filesystem::path config_home;
};

class LinuxSystem final : public System {
 public:
  explicit LinuxSystem(LinuxSystemFolders folders = {}) : folders_(std::move(folders)) {}

  std::variant<std::filesystem::path, std::string> program_path() override;
  std::string replace_process(const std::filesystem::path& program, const std::vector<std::string>& args) override;
  std::optional<std::filesystem::path> local_data_dir() override;
  std::optional<std::filesystem::path> roaming_data_dir() override;
  SingleInstanceClaim claim_single_instance(const std::string& working_folder, const std::vector<std::string>& args,
                                            SecondLaunchHandler on_second_launch) override;
  std::unique_ptr<SecretStore> make_secret_store() override;
  std::unique_ptr<PresenceProbe> make_presence_probe(const PresenceProbeSources& sources) override;
  SchemeRegistration register_url_scheme(const std::string& program_path) override;
  bool is_url_scheme_registered(const std::string& program_path) override;
  std::variant<std::unique_ptr<Autostart>, std::string> autostart(const std::string& program_path) override;

 private:
  LinuxSystemFolders folders_;
};

}  // namespace chronodeck::platform
