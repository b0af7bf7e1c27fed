#pragma once
// Managed state of the loopback sign-in: the listener of every pending port
// and the cancel flag of every port, each map behind its own mutex.
#include <cstdint>

#include "base/guarded_map.h"
#include "base/stop_flag.h"
#include "base/unique_fd.h"

namespace chronodeck::oauth {

struct OauthState {
  // `oauth_listen` inserts; `oauth_redirect` takes the listener out to wait
  // on it; `oauth_cancel` takes it out and closes it.
  base::GuardedMap<std::uint16_t, base::UniqueFd> listeners;
  // `oauth_listen` inserts; `oauth_cancel` sets the flag and leaves it;
  // `oauth_redirect` removes it when its wait is over.
  base::GuardedMap<std::uint16_t, base::StopFlag> cancel_flags;

  // For application shutdown: ends every pending wait at its next poll, so
  // that no worker is left waiting for a browser that will not come.
  void cancel_all();
};

}  // namespace chronodeck::oauth
