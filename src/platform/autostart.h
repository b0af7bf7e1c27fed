#pragma once
// Start with the desktop session: on Linux the XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/Chronodeck.desktop" that starts this program.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace chronodeck::platform {

// The user's entry that starts the program with the desktop session.
class Autostart {
 public:
  virtual ~Autostart() = default;
  // The entry exists and is not switched off.
  virtual bool is_enabled() const = 0;
  // Write the entry / remove it. An error text on failure.
  virtual std::optional<std::string> enable() const = 0;
  virtual std::optional<std::string> disable() const = 0;
};

class AutostartEntry final : public Autostart {
 public:
  // `config_home` is the user's configuration folder ($XDG_CONFIG_HOME).
  AutostartEntry(std::filesystem::path config_home, std::string program_path);

  // The user's entry, from the environment; an error text when neither
  // XDG_CONFIG_HOME nor HOME names a folder.
  static std::variant<AutostartEntry, std::string> for_user(std::string program_path);

  std::filesystem::path path() const;
  // The entry exists and is not switched off (Hidden, X-GNOME-Autostart-enabled).
  bool is_enabled() const override;
  // Write the entry (replacing it atomically) / remove it.
  std::optional<std::string> enable() const override;
  std::optional<std::string> disable() const override;

 private:
  std::filesystem::path config_home_;
  std::string program_path_;
};

}  // namespace chronodeck::platform
