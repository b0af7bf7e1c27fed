#pragma once
// Routes named events to the windows whose page listens to them. A window that
// does not listen to an event is not woken for it: with ten pages, most of them
// hidden, this keeps the once-a-second state broadcast cheap.
#include <functional>
#include <map>
#include <set>
#include <string>

#include "base/json.h"

namespace chronodeck::platform {

class EventHub {
 public:
  // The payload arrives as JSON text, serialized once however many windows listen.
  using Deliver =
      std::function<void(const std::string& label, const std::string& event, const std::string& payload_json)>;

  explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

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

 private:
  Deliver deliver_;
  std::map<std::string, std::set<std::string>> listeners_;  // event -> labels
};

}  // namespace chronodeck::platform
