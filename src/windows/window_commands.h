/*
 * Declares handlers that share one signature: the environment and the page's JSON arguments go in,
 * and a CommandOutcome carries the answer back.
 */
#pragma once
// Native commands whose bodies are plain window operations. Each looks its
// window up by label, does nothing when it is missing and ignores failures.
#include "base/command_outcome.h"
#include "framework/command_env.h"

namespace chronodeck::windows {

CommandOutcome show_panel_command(framework::CommandEnv& env, const Json& args);
CommandOutcome hide_panel_command(framework::CommandEnv& env, const Json& args);
// Takes a point as `x` and `y`, such as 10 and 10, and answers with an array of four numbers.
CommandOutcome monitor_work_area_command(framework::CommandEnv& env, const Json& args);
CommandOutcome primary_work_area_command(framework::CommandEnv& env, const Json& args);
// This window's page loads on demand, so a first show may have to wait for that load, though only
// up to a limit.
CommandOutcome show_finish_command(framework::CommandEnv& env, const Json& args);
CommandOutcome hide_finish_command(framework::CommandEnv& env, const Json& args);
CommandOutcome show_send_command(framework::CommandEnv& env, const Json& args);
CommandOutcome hide_send_command(framework::CommandEnv& env, const Json& args);
CommandOutcome show_add_command(framework::CommandEnv& env, const Json& args);
CommandOutcome hide_add_command(framework::CommandEnv& env, const Json& args);
// Also restores the window when minimised and gives it the keyboard, which must follow the mapping
// if the window was hidden.
CommandOutcome show_main_command(framework::CommandEnv& env, const Json& args);
CommandOutcome show_update_command(framework::CommandEnv& env, const Json& args);
CommandOutcome hide_update_command(framework::CommandEnv& env, const Json& args);
CommandOutcome show_settings_command(framework::CommandEnv& env, const Json& args);
CommandOutcome hide_settings_command(framework::CommandEnv& env, const Json& args);

}  // namespace chronodeck::windows
