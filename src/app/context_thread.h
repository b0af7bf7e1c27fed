#pragma once
// Builds the application context on a thread with an 8 MiB stack and hands it
// back through the join.
#include <optional>
#include <string>
#include <variant>

#include "config/app_config.h"

namespace chronodeck::app {

struct StartupFailure {
  std::string message;
};

std::variant<config::AppContext, StartupFailure> build_context_on_large_stack();

}  // namespace chronodeck::app
