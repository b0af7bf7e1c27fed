/*
 * Carries messages from the reader threads to the main thread, which emits them through the host.
 * A sender overwrites a waiting event in place, or waits for room and a token, appends its message
 * and makes sure a drain is posted; the drain takes a batch under the lock and emits it after
 * letting go. The queue, merge map, token count and drain flag share one mutex, which the caller
 * of a method ending in _locked must already hold.
 */
#include "brix_http/live_event_outlet.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "base/json.h"
#include "platform/host.h"

namespace chronodeck::brix_http {
LiveEventMessage* LiveEventOutlet::merge_target_locked(const LiveEventMessage& message) {
  if (message.closed || !message.event || *message.event == "ready" || message.id != mergeable_stream_) return nullptr;
  const auto it = mergeable_.find(*message.event);
  return it == mergeable_.end() ? nullptr : it->second;
}

// Called after a message was put at the back of the queue.
void LiveEventOutlet::note_queued_locked() {
  LiveEventMessage& added = queue_.back();
  if (added.closed || !added.event || *added.event == "ready" || added.id != mergeable_stream_) {
    // A barrier: what comes later never merges into what came before.
    mergeable_.clear();
    mergeable_stream_ = added.id;
    if (added.closed || !added.event || *added.event == "ready") return;
  }
  mergeable_[*added.event] = &added;
}

bool LiveEventOutlet::take_token_locked() {
  const auto now = std::chrono::steady_clock::now();
  // Earns tokens for the time since the last call, capped at 256: an empty bucket gains 8 in 2 ms
  // and is full after 64 ms.
  tokens_ =
      std::min<double>(kMaxQueued, tokens_ + std::chrono::duration<double>(now - refilled_).count() * kMaxPerSecond);
  refilled_ = now;
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

void LiveEventOutlet::send(const LiveEventMessage& message, const base::StopFlag& stop) {
  std::unique_lock lock(mutex_);
  if (!host_) return;
  if (auto* target = merge_target_locked(message)) {
    target->data = message.data;
    return;
  }
  if (!message.closed) {
    // The size is tested first, so a full queue spends no token. A closed message skips this loop
    // and may take the queue past its limit.
    while (host_ && (queue_.size() >= kMaxQueued || !take_token_locked())) {
      if (base::stop_requested(stop)) return;
      room_.wait_for(lock, std::chrono::milliseconds(queue_.size() >= kMaxQueued ? 100 : 2));
      // The wait let go of the mutex, so an event of this name may have been queued meanwhile.
      if (auto* target = merge_target_locked(message)) {
        target->data = message.data;
        return;
      }
    }
    if (!host_) return;
  }
  queue_.push_back(message);
  note_queued_locked();
  post_drain_locked();
}

void LiveEventOutlet::post_drain_locked() {
  if (drain_posted_) return;
  drain_posted_ = true;
  host_->post_to_main([self = shared_from_this()] { self->emit_batch_on_main(); });
}

void LiveEventOutlet::detach() {
  {
    std::lock_guard lock(mutex_);
    host_ = nullptr;
    mergeable_.clear();
    queue_.clear();
  }
  room_.notify_all();
}

std::size_t LiveEventOutlet::queued() {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void LiveEventOutlet::emit_batch_on_main() {
  std::vector<Json> batch;
  platform::Host* host = nullptr;
  {
    std::lock_guard lock(mutex_);
    drain_posted_ = false;
    host = host_;
    if (!host) return;
    while (!queue_.empty() && batch.size() < kMaxPerTurn) {
      LiveEventMessage& first = queue_.front();
      if (first.event) {
        // After timer, ready, timer the entry belongs to the second timer, so popping the first
        // must leave it in place.
        const auto it = mergeable_.find(*first.event);
        if (it != mergeable_.end() && it->second == &first) mergeable_.erase(it);
      }
      batch.push_back(to_json(first));
      queue_.pop_front();
    }
    // The rest waits for the next turn, after whatever else the loop has to do.
    if (!queue_.empty()) post_drain_locked();
  }
  room_.notify_all();
  // detach() runs on this same thread, so the host cannot go while emitting.
  for (const auto& payload : batch) host->emit(kLiveEventName, payload);
}

}  // namespace chronodeck::brix_http
