#include "brix_http/sse_state.h"

namespace chronodeck::brix_http {

std::shared_ptr<LiveEventOutlet> SseState::outlet_for(platform::Host& host) {
  std::lock_guard lock(mutex_);
  if (shut_down_) return nullptr;
  if (!outlet_) outlet_ = std::make_shared<LiveEventOutlet>(host);
  return outlet_;
}

void SseState::stop_all(std::chrono::milliseconds grace) {
  std::shared_ptr<LiveEventOutlet> outlet;
  {
    std::lock_guard lock(mutex_);
    shut_down_ = true;
    outlet = outlet_;
  }
  // Every running reader's flag is either in the map or was set when its
  // entry was removed or replaced.
  for (const auto& flag : stop_flags.values()) base::request_stop(flag);
  census_->wait_until_empty(grace);
  if (outlet) outlet->detach();
}

}  // namespace chronodeck::brix_http
