#include "command/command_table.h"

#include <array>

#include "command/unavailable_commands.h"
#include "shell/shell_commands.h"
#include "windows/window_commands.h"

namespace app_lib {
namespace {

constexpr std::array<CommandSpec, 33> kCommands = {{
    {"quit_app", Runs::Sync, quit_app_command},
    {"open_request", Runs::Sync, open_request_command},
    {"open_external", Runs::Sync, open_external_command},
    {"open_log", Runs::Sync, open_log_command},
    {"state_file_read", Runs::Sync, state_file_read_command},
    {"state_file_write", Runs::Sync, state_file_write_command},
    {"show_error_dialog", Runs::Sync, show_error_dialog_command},
    {"http_request", Runs::Async, http_request_unavailable},
    {"sse_open", Runs::Sync, sse_open_unavailable},
    {"sse_close", Runs::Sync, sse_close_unavailable},
    {"oauth_listen", Runs::Sync, oauth_listen_unavailable},
    {"oauth_redirect", Runs::Async, oauth_redirect_unavailable},
    {"oauth_cancel", Runs::Sync, oauth_cancel_unavailable},
    {"secret_get", Runs::Sync, secret_get_unavailable},
    {"secret_set", Runs::Sync, secret_set_unavailable},
    {"secret_delete", Runs::Sync, secret_delete_unavailable},
    {"show_panel", Runs::Sync, show_panel_command},
    {"hide_panel", Runs::Sync, hide_panel_command},
    {"monitor_work_area", Runs::Sync, monitor_work_area_command},
    {"primary_work_area", Runs::Sync, primary_work_area_command},
    {"show_finish", Runs::Sync, show_finish_command},
    {"hide_finish", Runs::Sync, hide_finish_command},
    {"show_send", Runs::Sync, show_send_command},
    {"hide_send", Runs::Sync, hide_send_command},
    {"show_add", Runs::Sync, show_add_command},
    {"hide_add", Runs::Sync, hide_add_command},
    {"show_main", Runs::Sync, show_main_command},
    {"register_url_scheme", Runs::Sync, register_url_scheme_unavailable},
    {"is_url_scheme_registered", Runs::Sync, is_url_scheme_registered_unavailable},
    {"show_update", Runs::Sync, show_update_command},
    {"hide_update", Runs::Sync, hide_update_command},
    {"show_settings", Runs::Sync, show_settings_command},
    {"hide_settings", Runs::Sync, hide_settings_command},
}};

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : kCommands) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace app_lib
