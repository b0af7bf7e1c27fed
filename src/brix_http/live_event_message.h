#pragma once
// The payload of the `brix-sse` event: all six keys always present, in the
// order id, event, data, closed, status, error; absent values are null.
#include <cstdint>
#include <optional>
#include <string>

#include "base/json.h"

namespace chronodeck::brix_http {

inline constexpr const char* kLiveEventName = "brix-sse";

struct LiveEventMessage {
  std::uint32_t id = 0;
  std::optional<std::string> event;
  std::optional<std::string> data;
  bool closed = false;
  std::optional<std::uint16_t> status;
  std::optional<std::string> error;
};

Json to_json(const LiveEventMessage& message);

}  // namespace chronodeck::brix_http
