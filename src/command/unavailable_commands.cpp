#include "command/unavailable_commands.h"

#include <string>

namespace app_lib {
namespace {
CommandOutcome unavailable(const char* name) {
  return CommandOutcome::error(std::string("Command ") + name + " is not available in this build");
}
}  // namespace

// For register_url_scheme this defines register_url_scheme_unavailable and passes the bare name as
// text.
#define APP_LIB_UNAVAILABLE(name) \
  CommandOutcome name##_unavailable(CommandEnv&, const Json&) { return unavailable(#name); }
APP_LIB_UNAVAILABLE(register_url_scheme)
APP_LIB_UNAVAILABLE(is_url_scheme_registered)
#undef APP_LIB_UNAVAILABLE

}  // namespace app_lib
