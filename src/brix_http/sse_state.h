#pragma once
// Managed state of the live-event readers: the stop flag of every registered
// stream id, the outlet the readers send through, and the count of readers
// still running.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/guarded_map.h"
#include "base/stop_flag.h"
#include "brix_http/live_event_outlet.h"
#include "brix_http/reader_census.h"

namespace chronodeck::platform {
class Host;
}

namespace chronodeck::brix_http {

struct SseState {
  // Stream id to the flag its reader watches. `sse_open` inserts, `sse_close`
  // removes; a reader never touches the map.
  base::GuardedMap<std::uint32_t, base::StopFlag> stop_flags;

  // The outlet of this run of the application; nothing after stop_all(), so
  // that no reader is started during shutdown.
  std::shared_ptr<LiveEventOutlet> outlet_for(platform::Host& host);

  std::shared_ptr<ReaderCensus> census() const { return census_; }

  // For application shutdown, on the main thread: asks every reader to stop,
  // waits up to `grace` for them to end, then detaches the outlet so that a
  // late final message reaches nothing that is being torn down.
  void stop_all(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

 private:
  std::mutex mutex_;
  std::shared_ptr<LiveEventOutlet> outlet_;
  bool shut_down_ = false;
  std::shared_ptr<ReaderCensus> census_ = std::make_shared<ReaderCensus>();
};

}  // namespace chronodeck::brix_http
