/*
 * Answers the commands that register the URL scheme for the machine and switch the start with the
 * session, handing the work to platform::System. Every command first asks for the program's path,
 * since both registrations are tied to it. The scheme commands do this themselves, while the
 * autostart commands go through with_autostart, which turns a failed lookup into the command's
 * error.
 */
#include "system/system_commands.h"

#include <variant>

#include "framework/framework_commands.h"
#include "log/log.h"
#include "platform/system.h"

namespace chronodeck::system {
namespace {

constexpr const char* kTarget = "chronodeck::system";

std::variant<std::unique_ptr<platform::Autostart>, std::string> user_autostart(platform::System& system) {
  auto program = system.program_path();
  if (auto* err = std::get_if<std::string>(&program)) return *err;
  return system.autostart(std::get<std::filesystem::path>(program).string());
}

// Makes the entry anew for each command and passes it to `fn` by reference. The entry is destroyed
// on return, so `fn` must not keep that reference. When no entry can be made, `fn` is not called.
template <typename Fn>
CommandOutcome with_autostart(platform::System& system, Fn fn) {
  auto entry = user_autostart(system);
  if (auto* err = std::get_if<std::string>(&entry)) return CommandOutcome::error(*err);
  return fn(*std::get<std::unique_ptr<platform::Autostart>>(entry));
}

}  // namespace

CommandOutcome register_url_scheme_command(framework::CommandEnv& env, const Json&) {
  auto program = env.system.program_path();
  if (auto* err = std::get_if<std::string>(&program)) return CommandOutcome::error(*err);
  auto result = env.system.register_url_scheme(std::get<std::filesystem::path>(program).string());
  if (!result.ok) {
    log::warn(kTarget, "URL scheme registration failed: " + result.text);
    return CommandOutcome::error(result.text);
  }
  log::info(kTarget, "URL scheme registered for this machine");
  return CommandOutcome::value(result.text);
}

CommandOutcome is_url_scheme_registered_command(framework::CommandEnv& env, const Json&) {
  auto program = env.system.program_path();
  // A program path that cannot be found answers false here, not an error as in the registering
  // command.
  if (std::holds_alternative<std::string>(program)) return CommandOutcome::value(false);
  return CommandOutcome::value(env.system.is_url_scheme_registered(std::get<std::filesystem::path>(program).string()));
}

// The handlers hold `system` by reference, so it must outlive `commands`. For enable and disable a
// filled optional is the failure text, and an empty one becomes a null answer.
void add_autostart_commands(framework::FrameworkCommands& commands, platform::System& system) {
  commands.add("plugin:autostart|is_enabled", [&system](const std::string&, const Json&) {
    return with_autostart(system, [](const platform::Autostart& e) { return CommandOutcome::value(e.is_enabled()); });
  });
  commands.add("plugin:autostart|enable", [&system](const std::string&, const Json&) {
    return with_autostart(system, [](const platform::Autostart& e) {
      if (auto err = e.enable()) return CommandOutcome::error(*err);
      return CommandOutcome::null();
    });
  });
  commands.add("plugin:autostart|disable", [&system](const std::string&, const Json&) {
    return with_autostart(system, [](const platform::Autostart& e) {
      if (auto err = e.disable()) return CommandOutcome::error(*err);
      return CommandOutcome::null();
    });
  });
}

}  // namespace chronodeck::system
