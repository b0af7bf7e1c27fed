#pragma once
// One JSON type for the whole native side. Ordered, so objects keep the key
// order in which they were written (header lists, event payloads).
#include <nlohmann/json.hpp>

namespace chronodeck {
using Json = nlohmann::ordered_json;
}
