#pragma once
// One live-event stream, read on a thread of its own until the server ends it,
// a read fails or its stop flag is set. The reader never reconnects; whatever
// happens it sends exactly one final message (`closed` true) for its id.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "base/arg_reader.h"
#include "base/stop_flag.h"
#include "brix_http/live_event_outlet.h"
#include "brix_http/reader_census.h"

namespace chronodeck::brix_http {

struct LiveEventStream {
  std::shared_ptr<LiveEventOutlet> outlet;
  std::uint32_t id = 0;
  std::string url;
  TextMap headers;
  base::StopFlag stop;
};

struct LiveEventTimeouts {
  std::chrono::milliseconds connect{15'000};
  // Longest wait for any data once connecting has begun; no limit on the stream as a whole.
  std::chrono::milliseconds read{60'000};
};

// Blocking: reads the stream to its end on the calling thread.
void live_event_reader_loop(const LiveEventStream& stream, LiveEventTimeouts timeouts = {});

// Runs the reader on a new detached thread counted by `census`. When no
// thread can be started, the final message carries that failure.
void start_live_event_reader(LiveEventStream stream, std::shared_ptr<ReaderCensus> census,
                             LiveEventTimeouts timeouts = {});

}  // namespace chronodeck::brix_http
