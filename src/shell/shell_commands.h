#pragma once
// Commands that hand things to the desktop shell or touch the program's own files.
#include "base/command_outcome.h"
#include "framework/command_env.h"

namespace chronodeck::shell {

CommandOutcome quit_app_command(framework::CommandEnv& env, const Json& args);
CommandOutcome open_request_command(framework::CommandEnv& env, const Json& args);
CommandOutcome open_external_command(framework::CommandEnv& env, const Json& args);
CommandOutcome open_log_command(framework::CommandEnv& env, const Json& args);
CommandOutcome state_file_read_command(framework::CommandEnv& env, const Json& args);
CommandOutcome state_file_write_command(framework::CommandEnv& env, const Json& args);
CommandOutcome show_error_dialog_command(framework::CommandEnv& env, const Json& args);

// A task number as brix writes it: letters and digits only, at least one character.
bool is_task_number(std::string_view tno);
// Only web, mail and telephone addresses are handed to the shell.
bool is_openable_external_url(std::string_view url);

}  // namespace chronodeck::shell
