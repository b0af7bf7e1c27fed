#pragma once
// One round of the presence thread as a pure function: what the probe read
// and what the previous round left decide the events every window gets, in
// the order they must arrive, and the state the next round starts from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace chronodeck::platform {
class PresenceProbe;
}

namespace chronodeck::presence {

inline constexpr const char* kIdleSecsEvent = "idle-secs";
inline constexpr const char* kAwaySecsEvent = "away-secs";
inline constexpr const char* kDisplaysChangedEvent = "vx:displays-changed";

// One round's readings; nothing where the system could not answer.
struct PresenceReadings {
  std::optional<bool> away;
  std::optional<std::uint64_t> idle_seconds;  // only read when the session is not away
};

// What one round hands to the next. Present with no away rounds at start.
struct PresenceState {
  bool away = false;              // the last round found the session away
  std::uint64_t away_rounds = 0;  // consecutive away rounds, the last one included
  bool operator==(const PresenceState&) const = default;
};

struct PresenceEvent {
  std::string name;
  Json payload;
  bool operator==(const PresenceEvent&) const = default;
};

struct PresenceRound {
  PresenceState state;
  std::vector<PresenceEvent> events;  // emit in this order
};

// An unknown away state counts as present: a login manager that cannot be
// asked must never make the user's work time vanish into "away". An unknown
// idle time counts as no idle time.
PresenceRound presence_round(const PresenceState& previous, const PresenceReadings& readings);

// Asks the probe for one round's readings: the away state first, the idle
// time only when the session is not known to be away. A probe that throws
// gives an unknown reading.
PresenceReadings read_presence(platform::PresenceProbe& probe);

}  // namespace chronodeck::presence
