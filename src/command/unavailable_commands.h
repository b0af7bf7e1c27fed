#pragma once
// Commands whose bodies this build does not carry yet. They still read their
// arguments, so a malformed call gets the usual argument error, and otherwise
// answer with a clear text instead of leaving the page waiting.
#include "command/command_env.h"
#include "command/command_outcome.h"

namespace app_lib {

#define APP_LIB_UNAVAILABLE(name) CommandOutcome name##_unavailable(CommandEnv& env, const Json& args);
APP_LIB_UNAVAILABLE(register_url_scheme)
APP_LIB_UNAVAILABLE(is_url_scheme_registered)
#undef APP_LIB_UNAVAILABLE

}  // namespace app_lib
