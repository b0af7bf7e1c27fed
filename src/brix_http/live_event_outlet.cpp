#include "brix_http/live_event_outlet.h"

#include "platform/host.h"

namespace app_lib::brix_http {

void LiveEventOutlet::send(const LiveEventMessage& message) {
  std::lock_guard lock(mutex_);
  if (!host_) return;
  host_->post_to_main([self = shared_from_this(), payload = to_json(message)] { self->emit_on_main(payload); });
}

void LiveEventOutlet::detach() {
  std::lock_guard lock(mutex_);
  host_ = nullptr;
}

void LiveEventOutlet::emit_on_main(const Json& payload) {
  platform::Host* host = nullptr;
  {
    std::lock_guard lock(mutex_);
    host = host_;
  }
  // detach() runs on this same thread, so the host cannot go between here and the call.
  if (host) host->emit(kLiveEventName, payload);
}

}  // namespace app_lib::brix_http
