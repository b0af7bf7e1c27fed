/*
 * Carries out requests that reach outside the page: quitting, opening links and the log, reading
 * and writing the state file, showing a warning box. Arguments are read and tested before the host
 * is asked for anything. Bad arguments, a missing data folder and failures of the state file or of
 * opening the log reach the caller as errors; refused or failed links answer null, so the caller
 * cannot tell them from opened ones.
 */
#include "shell/shell_commands.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/arg_reader.h"
#include "base/ascii.h"
#include "base/utf8_text.h"
#include "config/app_config.h"
#include "log/log.h"
#include "log/log_file.h"
#include "platform/host.h"
#include "shell/state_file.h"

namespace chronodeck::shell {
namespace {

constexpr const char* kTarget = "chronodeck::shell";
constexpr const char* kUnknownPath = "unknown path";

// The text up to the first zero character, as the message box would show it.
std::string up_to_nul(const std::string& s) { return s.substr(0, s.find('\0')); }

}  // namespace

// open_request_command appends the number unescaped to a link, so this test keeps out characters
// such as / or ? that would change its structure: AB12 passes, AB-12 does not.
bool is_task_number(std::string_view tno) {
  if (tno.empty()) return false;
  for (char c : tno) {
    if (!base::is_ascii_alnum(c)) return false;
  }
  return true;
}

bool is_openable_external_url(std::string_view url) {
  if (base::has_control_character(url)) return false;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  // Lower case lets a scheme written as HTTPS match too.
  const std::string scheme = base::ascii_lower(url.substr(0, colon));
  const std::string_view rest = url.substr(colon + 1);
  // rest starts after the colon, so //a passes, while a bare // names no host and is refused.
  if (scheme == "http" || scheme == "https") return rest.rfind("//", 0) == 0 && rest.size() > 2;
  return (scheme == "mailto" || scheme == "tel") && !rest.empty();
}

CommandOutcome quit_app_command(framework::CommandEnv& env, const Json&) {
  // The loop ends on its next turn, after this answer has gone out; the
  // program then shuts down in its usual order.
  platform::Host& host = env.host;
  // The task runs after this function has returned, so it holds the host and not env; the host
  // must outlive it. A false from request_exit can only be logged, as the caller already has its
  // null.
  host.post_to_main([&host] {
    if (!host.request_exit(0)) log::error(kTarget, "failed to exit: the event loop is not running");
  });
  return CommandOutcome::null();
}

CommandOutcome open_request_command(framework::CommandEnv& env, const Json& args) {
  ArgReader reader("open_request", args);
  auto tno = reader.text("tno");
  if (reader.failed()) return CommandOutcome::error(reader.error());
  if (!is_task_number(*tno)) {
    log::warn(kTarget, "open_request: ignored a task number that is not letters and digits");
    return CommandOutcome::null();
  }
  // A failure is logged and the answer is still null, unlike in open_log_command, which returns
  // the error.
  if (auto err = env.host.open_with_default_handler("brix://" + *tno)) {
    log::warn(kTarget, "open_request: the task link could not be opened: " + *err);
  }
  return CommandOutcome::null();
}

CommandOutcome open_external_command(framework::CommandEnv& env, const Json& args) {
  ArgReader reader("open_external", args);
  auto url = reader.text("url");
  if (reader.failed()) return CommandOutcome::error(reader.error());
  if (!is_openable_external_url(*url)) {
    log::warn(kTarget, "open_external: ignored an address that is not http, https, mailto or tel");
    return CommandOutcome::null();
  }
  env.host.open_with_default_handler(*url);  // failures are dropped
  return CommandOutcome::null();
}

CommandOutcome open_log_command(framework::CommandEnv& env, const Json&) {
  auto base = env.host.local_data_dir();
  if (!base) return CommandOutcome::error(kUnknownPath);
  const auto folder = *base / "logs";
  const auto file = folder / "Chronodeck.log";
  std::error_code ec;
  std::filesystem::path target = file;
  // With ec given, exists reports a failure there instead of throwing; an error reads as absent,
  // and the folder is opened in place of the file.
  if (!std::filesystem::exists(file, ec)) {
    (void)log::create_private_folders(folder);  // the log's folder is the user's alone; a failure here is dropped
    target = folder;
  }
  if (auto err = env.host.open_with_default_handler(target.string())) return CommandOutcome::error(*err);
  return CommandOutcome::null();
}

CommandOutcome state_file_read_command(framework::CommandEnv& env, const Json&) {
  auto folder = env.host.roaming_data_dir();
  if (!folder) return CommandOutcome::error(kUnknownPath);
  auto result = read_state_file(*folder);
  if (auto* err = std::get_if<StateFileError>(&result)) return CommandOutcome::error(err->text);
  const auto& text = std::get<std::optional<std::string>>(result);
  // An absent file is null, an empty one an empty text.
  return text ? CommandOutcome::value(*text) : CommandOutcome::null();
}

CommandOutcome state_file_write_command(framework::CommandEnv& env, const Json& args) {
  ArgReader reader("state_file_write", args);
  auto json = reader.text("json");
  if (reader.failed()) return CommandOutcome::error(reader.error());
  auto folder = env.host.roaming_data_dir();
  if (!folder) return CommandOutcome::error(kUnknownPath);
  if (auto err = write_state_file(*folder, *json)) return CommandOutcome::error(err->text);
  return CommandOutcome::null();
}

CommandOutcome show_error_dialog_command(framework::CommandEnv& env, const Json& args) {
  ArgReader reader("show_error_dialog", args);
  auto title = reader.text("title");
  auto message = reader.text("message");
  if (reader.failed()) return CommandOutcome::error(reader.error());
  // Without a zero character find gives npos, and substr then keeps the whole text.
  env.host.show_warning_box(up_to_nul(*title), up_to_nul(*message));
  return CommandOutcome::null();
}

}  // namespace chronodeck::shell
