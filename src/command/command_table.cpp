/*
 * Holds the fixed table of native commands and looks them up by name. The dispatcher asks for an
 * entry, then calls its body in place or hands it to the worker pool, depending on the entry's
 * Runs value.
 */
#include "command/command_table.h"

#include <array>

#include "brix_http/http_commands.h"
#include "brix_http/sse_commands.h"
#include "oauth/oauth_commands.h"
#include "secrets/secret_commands.h"
#include "shell/shell_commands.h"
#include "system/system_commands.h"
#include "windows/window_commands.h"

namespace chronodeck::command {
namespace {

// The array size must be kept in step with the list: an extra entry does not compile, but a size
// left too large adds blank entries with an empty name and a null body, which an empty command
// name would match. A Sync body holds up the dispatching thread until it returns, so work that
// blocks belongs under Async, where the body runs on a worker thread and must use the environment
// accordingly.
constexpr std::array<CommandEntry, 33> kCommands = {{
    {"quit_app", Runs::Sync, shell::quit_app_command},
    {"open_request", Runs::Sync, shell::open_request_command},
    {"open_external", Runs::Sync, shell::open_external_command},
    {"open_log", Runs::Sync, shell::open_log_command},
    {"state_file_read", Runs::Sync, shell::state_file_read_command},
    {"state_file_write", Runs::Sync, shell::state_file_write_command},
    {"show_error_dialog", Runs::Sync, shell::show_error_dialog_command},
    {"http_request", Runs::Async, brix_http::http_request_command},
    {"sse_open", Runs::Sync, brix_http::sse_open_command},
    {"sse_close", Runs::Sync, brix_http::sse_close_command},
    {"oauth_listen", Runs::Sync, oauth::oauth_listen_command},
    {"oauth_redirect", Runs::Async, oauth::oauth_redirect_command},
    {"oauth_cancel", Runs::Sync, oauth::oauth_cancel_command},
    {"secret_get", Runs::Sync, secrets::secret_get_command},
    {"secret_set", Runs::Sync, secrets::secret_set_command},
    {"secret_delete", Runs::Sync, secrets::secret_delete_command},
    {"show_panel", Runs::Sync, windows::show_panel_command},
    {"hide_panel", Runs::Sync, windows::hide_panel_command},
    {"monitor_work_area", Runs::Sync, windows::monitor_work_area_command},
    {"primary_work_area", Runs::Sync, windows::primary_work_area_command},
    {"show_finish", Runs::Sync, windows::show_finish_command},
    {"hide_finish", Runs::Sync, windows::hide_finish_command},
    {"show_send", Runs::Sync, windows::show_send_command},
    {"hide_send", Runs::Sync, windows::hide_send_command},
    {"show_add", Runs::Sync, windows::show_add_command},
    {"hide_add", Runs::Sync, windows::hide_add_command},
    {"show_main", Runs::Sync, windows::show_main_command},
    {"register_url_scheme", Runs::Async, system::register_url_scheme_command},
    {"is_url_scheme_registered", Runs::Sync, system::is_url_scheme_registered_command},
    {"show_update", Runs::Sync, windows::show_update_command},
    {"hide_update", Runs::Sync, windows::hide_update_command},
    {"show_settings", Runs::Sync, windows::show_settings_command},
    {"hide_settings", Runs::Sync, windows::hide_settings_command},
}};

}  // namespace

// Scans from the top, so the first of two equal names would win. The returned pointer refers to
// static storage and stays valid for the whole run.
const CommandEntry* find_command(std::string_view name) {
  for (const auto& spec : kCommands) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

}  // namespace chronodeck::command
