/*
 * Routes events to the windows that listen for them, as JSON text handed to the delivery
 * callbacks. A window registered as a waker but not yet listening has its payloads held and is
 * woken; its later `listen` call delivers them in order. Emitting to everyone goes through this
 * holding step, while emitting to a single window does not.
 */
#include "platform/event_hub.h"

#include <map>
#include <vector>

namespace chronodeck::platform {
namespace {
// Invalid UTF-8 in a text becomes U+FFFD instead of failing the whole event.
std::string serialize(const Json& payload) { return payload.dump(-1, ' ', false, Json::error_handler_t::replace); }
}  // namespace

// A page that never comes to listen keeps only the latest few.
constexpr size_t kMostHeld = 8;

void EventHub::wake_on(const std::string& label, const std::string& event) { wakers_[event].insert(label); }

void EventHub::listen(const std::string& label, const std::string& event) {
  listeners_[event].insert(label);
  auto held = held_.find({label, event});
  if (held == held_.end()) return;
  // Taken out first: a delivery may emit again.
  const std::vector<std::string> payloads = std::move(held->second);
  held_.erase(held);
  for (const auto& payload : payloads) deliver_(label, event, payload);
}

void EventHub::hold_for_sleepers(const std::string& event, const std::string& payload_json) {
  auto it = wakers_.find(event);
  if (it == wakers_.end()) return;
  for (const auto& label : it->second) {
    if (listens(label, event)) continue;
    auto& held = held_[{label, event}];
    // At the limit the oldest payload goes first: after ten events with nobody listening, the
    // third to the tenth remain.
    if (held.size() == kMostHeld) held.erase(held.begin());
    held.push_back(payload_json);
    if (wake_) wake_(label);
  }
}

// An event's entry is removed with its last listener, so `emit_all` can tell from the key alone
// that nobody listens and skip the serializing.
void EventHub::unlisten(const std::string& label, const std::string& event) {
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return;
  it->second.erase(label);
  if (it->second.empty()) listeners_.erase(it);
}

// Only subscriptions are dropped. Waker registrations and held payloads stay, so a page loaded
// later under the same label still gets them.
void EventHub::forget_window(const std::string& label) {
  for (auto it = listeners_.begin(); it != listeners_.end();) {
    it->second.erase(label);
    it = it->second.empty() ? listeners_.erase(it) : std::next(it);
  }
}

bool EventHub::listens(const std::string& label, const std::string& event) const {
  auto it = listeners_.find(event);
  return it != listeners_.end() && it->second.count(label) > 0;
}

size_t EventHub::emit_all(const std::string& event, const Json& payload) {
  return listeners_.count(event) || wakers_.count(event) ? emit_all_text(event, serialize(payload)) : 0;
}

// Holding comes before delivery, so a waker that starts to listen during a delivery finds this
// payload waiting. The result counts the listeners delivered to, not the windows it was held for.
size_t EventHub::emit_all_text(const std::string& event, const std::string& payload_json) {
  hold_for_sleepers(event, payload_json);
  auto it = listeners_.find(event);
  if (it == listeners_.end()) return 0;
  // Copy: a delivery may make a page subscribe or unsubscribe.
  const std::vector<std::string> labels(it->second.begin(), it->second.end());
  for (const auto& label : labels) deliver_(label, event, payload_json);
  return labels.size();
}

// Groups the events by window, keeping their order within each one, and serializes each event once
// however many windows receive it. If a window listens to two of three events, it gets one batch
// of two; a batch of one, or a hub without the batch callback, uses single deliveries.
void EventHub::emit_all_together(const std::vector<std::pair<std::string, Json>>& events) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> per_window;
  for (const auto& [event, payload] : events) {
    auto it = listeners_.find(event);
    if (it == listeners_.end() && !wakers_.count(event)) continue;
    const std::string text = serialize(payload);
    hold_for_sleepers(event, text);
    if (it == listeners_.end()) continue;
    for (const auto& label : it->second) per_window[label].emplace_back(event, text);
  }
  for (const auto& [label, batch] : per_window) {
    if (deliver_many_ && batch.size() > 1) {
      deliver_many_(label, batch);
    } else {
      for (const auto& [event, text] : batch) deliver_(label, event, text);
    }
  }
}

// Without a listener the event is dropped, even for a window registered as a waker.
void EventHub::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  if (listens(label, event)) deliver_(label, event, serialize(payload));
}

}  // namespace chronodeck::platform
