#pragma once
// A shared request to stop: false when made, set once (never back) by whoever
// wants its holder to stop. Shared because the asking side (a command on the
// main thread) and the holder (a worker thread) each keep a reference and
// either may be the last to let go.
#include <atomic>
#include <memory>

namespace chronodeck::base {

using StopFlag = std::shared_ptr<std::atomic<bool>>;

inline StopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

inline void request_stop(const StopFlag& flag) {
  if (flag) flag->store(true, std::memory_order_seq_cst);
}

inline bool stop_requested(const StopFlag& flag) { return flag && flag->load(std::memory_order_seq_cst); }

}  // namespace chronodeck::base
