/*
 * Builds the event payload by assigning the keys in sequence, an order the JSON type preserves.
 */
#include "brix_http/live_event_message.h"

namespace chronodeck::brix_http {
namespace {

template <typename T>
Json or_null(const std::optional<T>& v) {
  // Both branches are Json, giving the conditional one common type.
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace

Json to_json(const LiveEventMessage& message) {
  Json j = Json::object();
  j["id"] = message.id;
  j["event"] = or_null(message.event);
  j["data"] = or_null(message.data);
  j["closed"] = message.closed;
  j["status"] = or_null(message.status);
  j["error"] = or_null(message.error);
  return j;
}

}  // namespace chronodeck::brix_http
