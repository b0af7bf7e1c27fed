#pragma once
// The readers' only way to the web views: messages travel to the main thread
// through `Host::post_to_main` and are emitted there. Shared between the
// managed state and every reader, so that a reader finishing after shutdown
// still finds it alive; once detached it drops whatever comes.
#include <memory>
#include <mutex>

#include "brix_http/live_event_message.h"
#include "command/json.h"

namespace app_lib::platform {
class Host;
}

namespace app_lib::brix_http {

class LiveEventOutlet : public std::enable_shared_from_this<LiveEventOutlet> {
 public:
  explicit LiveEventOutlet(platform::Host& host) : host_(&host) {}

  // Any thread.
  void send(const LiveEventMessage& message);
  // Main thread. Messages not yet emitted, and all later ones, are dropped.
  void detach();

 private:
  void emit_on_main(const Json& payload);

  std::mutex mutex_;
  platform::Host* host_;
};

}  // namespace app_lib::brix_http
