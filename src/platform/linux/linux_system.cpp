/*
 * Forwards the System interface to the Linux functions of this namespace, so callers work with one
 * object instead of naming the platform. The data folders and the single-instance claim all use
 * config::kIdentifier. The only state is the folders_ given at construction, and only autostart
 * reads it.
 */
#include "platform/linux/linux_system.h"

#include "config/app_config.h"
#include "platform/known_folders.h"
#include "platform/linux/single_instance_linux.h"
#include "platform/process.h"

namespace chronodeck::platform {

// The platform:: qualifier is needed here: the bare name would find this member first and call
// itself without end.
std::variant<std::filesystem::path, std::string> LinuxSystem::program_path() { return platform::program_path(); }

std::string LinuxSystem::replace_process(const std::filesystem::path& program, const std::vector<std::string>& args) {
  return platform::replace_process(program, args);
}

std::optional<std::filesystem::path> LinuxSystem::local_data_dir() {
  return platform::local_data_dir(config::kIdentifier);
}

std::optional<std::filesystem::path> LinuxSystem::roaming_data_dir() {
  return platform::roaming_data_dir(config::kIdentifier);
}

SingleInstanceClaim LinuxSystem::claim_single_instance(const std::string& working_folder,
                                                       const std::vector<std::string>& args,
                                                       SecondLaunchHandler on_second_launch) {
  // The handler is moved along because the receiver keeps it while this process is the first
  // instance.
  return platform::claim_single_instance(config::kIdentifier, working_folder, args, std::move(on_second_launch));
}

std::unique_ptr<SecretStore> LinuxSystem::make_secret_store() { return make_system_secret_store(); }

std::unique_ptr<PresenceProbe> LinuxSystem::make_presence_probe(const PresenceProbeSources& sources) {
  return make_system_presence_probe(sources);
}

SchemeRegistration LinuxSystem::register_url_scheme(const std::string& program_path) {
  return platform::register_url_scheme({}, program_path);
}

bool LinuxSystem::is_url_scheme_registered(const std::string& program_path) {
  return platform::is_url_scheme_registered({}, program_path);
}

std::variant<std::unique_ptr<Autostart>, std::string> LinuxSystem::autostart(const std::string& program_path) {
  // A folder set at construction skips the for_user look-up, and with it the only error this
  // method can return.
  if (!folders_.config_home.empty()) return std::make_unique<AutostartEntry>(folders_.config_home, program_path);
  auto entry = AutostartEntry::for_user(program_path);
  if (auto* err = std::get_if<std::string>(&entry)) return *err;
  // Moved out of the variant onto the heap, since the caller holds it through the Autostart
  // interface.
  return std::make_unique<AutostartEntry>(std::move(std::get<AutostartEntry>(entry)));
}

}  // namespace chronodeck::platform
