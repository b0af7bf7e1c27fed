#pragma once
// The program as a desktop citizen: the machine-wide URL-scheme registration
// (own commands) and the start with the desktop session (framework commands).
#include "base/command_outcome.h"
#include "framework/command_env.h"

namespace chronodeck::framework {
class FrameworkCommands;
}
namespace chronodeck::platform {
class System;
}

namespace chronodeck::system {

// Blocking (it waits for the administrator's answer): listed as asynchronous.
CommandOutcome register_url_scheme_command(framework::CommandEnv& env, const Json& args);
CommandOutcome is_url_scheme_registered_command(framework::CommandEnv& env, const Json& args);

// "plugin:autostart|is_enabled", "enable" and "disable" for the user's entry.
void add_autostart_commands(framework::FrameworkCommands& commands, platform::System& system);

}  // namespace chronodeck::system
