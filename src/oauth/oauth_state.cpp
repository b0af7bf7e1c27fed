#include "oauth/oauth_state.h"

namespace app_lib {

void OauthState::cancel_all() {
  for (const auto& flag : cancel_flags.values()) request_stop(flag);
}

}  // namespace app_lib
