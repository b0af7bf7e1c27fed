#pragma once
// Start with the desktop session: on Linux the XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/Chronodeck.desktop" that starts this program.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace chronodeck::platform {

class AutostartEntry {
 public:
  // `config_home` is the user's configuration folder ($XDG_CONFIG_HOME).
  AutostartEntry(std::filesystem::path config_home, std::string program_path);

  // The user's entry, from the environment; an error text when neither
  // XDG_CONFIG_HOME nor HOME names a folder.
  static std::variant<AutostartEntry, std::string> for_user(std::string program_path);

  std::filesystem::path path() const;
  // The entry exists and is not switched off (Hidden, X-GNOME-Autostart-enabled).
  bool is_enabled() const;
  // Write the entry (replacing it atomically) / remove it. An error text on failure.
  std::optional<std::string> enable() const;
  std::optional<std::string> disable() const;

 private:
  std::filesystem::path config_home_;
  std::string program_path_;
};

}  // namespace chronodeck::platform
