#pragma once
// One JSON type for the whole native side. Ordered, so objects keep the key
// order in which they were written (header lists, event payloads).
#include <nlohmann/json.hpp>

namespace chronodeck::base {
using Json = nlohmann::ordered_json;
}

// The command vocabulary every folder speaks, without a prefix.
namespace chronodeck {
using base::Json;
}  // namespace chronodeck
