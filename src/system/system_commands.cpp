#include "system/system_commands.h"

#include <variant>

#include "framework/framework_commands.h"
#include "log/log.h"
#include "platform/autostart.h"
#include "platform/process.h"
#include "platform/url_scheme.h"

namespace chronodeck::system {
namespace {

constexpr const char* kTarget = "chronodeck::system";

std::variant<platform::AutostartEntry, std::string> user_autostart() {
  auto program = platform::program_path();
  if (auto* err = std::get_if<std::string>(&program)) return *err;
  return platform::AutostartEntry::for_user(std::get<std::filesystem::path>(program).string());
}

template <typename Fn>
CommandOutcome with_autostart(Fn fn) {
  auto entry = user_autostart();
  if (auto* err = std::get_if<std::string>(&entry)) return CommandOutcome::error(*err);
  return fn(std::get<platform::AutostartEntry>(entry));
}

}  // namespace

CommandOutcome register_url_scheme_command(CommandEnv&, const Json&) {
  auto program = platform::program_path();
  if (auto* err = std::get_if<std::string>(&program)) return CommandOutcome::error(*err);
  auto result = platform::register_url_scheme({}, std::get<std::filesystem::path>(program).string());
  if (!result.ok) {
    log::warn(kTarget, "URL scheme registration failed: " + result.text);
    return CommandOutcome::error(result.text);
  }
  log::info(kTarget, "URL scheme registered for this machine");
  return CommandOutcome::value(result.text);
}

CommandOutcome is_url_scheme_registered_command(CommandEnv&, const Json&) {
  auto program = platform::program_path();
  if (std::holds_alternative<std::string>(program)) return CommandOutcome::value(false);
  return CommandOutcome::value(
      platform::is_url_scheme_registered({}, std::get<std::filesystem::path>(program).string()));
}

void add_autostart_commands(framework::FrameworkCommands& commands) {
  commands.add("plugin:autostart|is_enabled", [](const std::string&, const Json&) {
    return with_autostart([](const platform::AutostartEntry& e) { return CommandOutcome::value(e.is_enabled()); });
  });
  commands.add("plugin:autostart|enable", [](const std::string&, const Json&) {
    return with_autostart([](const platform::AutostartEntry& e) {
      if (auto err = e.enable()) return CommandOutcome::error(*err);
      return CommandOutcome::null();
    });
  });
  commands.add("plugin:autostart|disable", [](const std::string&, const Json&) {
    return with_autostart([](const platform::AutostartEntry& e) {
      if (auto err = e.disable()) return CommandOutcome::error(*err);
      return CommandOutcome::null();
    });
  });
}

}  // namespace chronodeck::system
