#pragma once
// Routes named events to the windows whose page listens to them. A window that
// does not listen to an event is not woken for it: with ten pages, most of them
// hidden, this keeps the once-a-second state broadcast cheap.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace chronodeck::platform {

class EventHub {
 public:
  // The payload arrives as JSON text, serialized once however many windows listen.
  using Deliver =
      std::function<void(const std::string& label, const std::string& event, const std::string& payload_json)>;

  // Several events for one window, in order, as one delivery: (event, payload JSON) pairs.
  using DeliverMany =
      std::function<void(const std::string& label, const std::vector<std::pair<std::string, std::string>>& events)>;
  explicit EventHub(Deliver deliver, DeliverMany deliver_many = nullptr)
      : deliver_(std::move(deliver)), deliver_many_(std::move(deliver_many)) {}

  // Called with the label of a window whose page must be loaded (see wake_on).
  using Wake = std::function<void(const std::string& label)>;
  void set_wake(Wake wake) { wake_ = std::move(wake); }
  // The window's page, not loaded yet, will listen to `event`: an emitted
  // `event` that finds it not listening wakes it and is held for it, and
  // reaches it as soon as it listens, in the order emitted.
  void wake_on(const std::string& label, const std::string& event);

  void listen(const std::string& label, const std::string& event);
  void unlisten(const std::string& label, const std::string& event);
  // A page that reloads starts with no listeners.
  void forget_window(const std::string& label);
  bool listens(const std::string& label, const std::string& event) const;
  bool has_listeners(const std::string& event) const { return listeners_.count(event) > 0; }

  // Both return the number of windows the event was delivered to.
  size_t emit_all(const std::string& event, const Json& payload);
  // For a payload that is already valid JSON text.
  size_t emit_all_text(const std::string& event, const std::string& payload_json);
  void emit_to(const std::string& label, const std::string& event, const Json& payload);
  // Events that belong together (one presence round): each window gets the
  // ones it listens to, in this order, in one delivery, so its page is woken
  // once for all of them.
  void emit_all_together(const std::vector<std::pair<std::string, Json>>& events);

 private:
  // Holds `payload_json` for the windows that wake on `event` but do not listen yet.
  void hold_for_sleepers(const std::string& event, const std::string& payload_json);

  Deliver deliver_;
  DeliverMany deliver_many_;
  Wake wake_;
  std::map<std::string, std::set<std::string>> listeners_;  // event -> labels
  std::map<std::string, std::set<std::string>> wakers_;     // event -> labels
  // (label, event) -> payloads emitted before the page listened, oldest first.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> held_;
};

}  // namespace chronodeck::platform
