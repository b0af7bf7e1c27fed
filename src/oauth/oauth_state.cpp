/*
 * Sets every stored cancel flag; the waiting threads then return by themselves.
 */
#include "oauth/oauth_state.h"

namespace chronodeck::oauth {

void OauthState::cancel_all() {
  for (const auto& flag : cancel_flags.values()) base::request_stop(flag);
}

}  // namespace chronodeck::oauth
