#pragma once
// The readers' only way to the web views: messages wait in one bounded queue
// that the main thread empties a batch per turn of its loop, and are emitted
// there. A flood from the server therefore never grows memory without limit
// nor holds the main loop or the page:
// - an event merges into a waiting event of the same name of the same stream
//   (the page acts on the latest timer snapshot, and a change notice only says
//   that something changed); `ready`, which begins a stream, never merges and
//   nothing merges across it;
// - new messages enter at a bounded rate, and a reader whose event finds the
//   queue full waits; a waiting reader does not read, which slows the server.
// A stream's final message is never merged, dropped or held back.
//
// Shared between the managed state and every reader, so that a reader
// finishing after shutdown still finds it alive; once detached it drops
// whatever comes.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/stop_flag.h"
#include "brix_http/live_event_message.h"

namespace chronodeck::platform {
class Host;
}

namespace chronodeck::brix_http {

class LiveEventOutlet : public std::enable_shared_from_this<LiveEventOutlet> {
 public:
  // Events waiting for the main thread at most.
  static constexpr std::size_t kMaxQueued = 256;
  // Emitted per turn of the main loop, so other work runs in between.
  static constexpr std::size_t kMaxPerTurn = 32;
  // Messages entering the queue per second at most, after a burst of kMaxQueued:
  // far above what brix sends, far below what swamps the page.
  static constexpr double kMaxPerSecond = 4000;

  explicit LiveEventOutlet(platform::Host& host) : host_(&host) {}

  // Any thread. An event message waits while the queue is full; it is dropped
  // when `stop` is set meanwhile (its reader is ending anyway).
  void send(const LiveEventMessage& message, const base::StopFlag& stop = nullptr);
  // Main thread. Messages not yet emitted, and all later ones, are dropped.
  void detach();
  // Messages waiting for the main thread (for tests and benchmarks).
  std::size_t queued();

 private:
  void emit_batch_on_main();
  void post_drain_locked();
  LiveEventMessage* merge_target_locked(const LiveEventMessage& message);
  void note_queued_locked();
  bool take_token_locked();

  std::mutex mutex_;
  std::condition_variable room_;
  platform::Host* host_;
  std::deque<LiveEventMessage> queue_;
  // The waiting event of each name since the queue's last `ready` or change of
  // stream (references into the deque stay valid while it grows at the back
  // and shrinks at the front).
  std::unordered_map<std::string, LiveEventMessage*> mergeable_;
  std::uint32_t mergeable_stream_ = 0;
  bool drain_posted_ = false;
  double tokens_ = kMaxQueued;
  std::chrono::steady_clock::time_point refilled_ = std::chrono::steady_clock::now();
};

}  // namespace chronodeck::brix_http
