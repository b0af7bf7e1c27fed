#include "app/setup_app.h"

#include "windows/overlay_setup.h"

namespace app_lib {

std::optional<std::string> setup_app(platform::Host& host) {
  if (auto err = place_overlays_at_start(host)) return err;
  return std::nullopt;
}

}  // namespace app_lib
