/*
 * Decides in two steps what one round tells the windows: read_presence turns the probe's answers,
 * or its throws, into optional values, and presence_round derives the events and the next state
 * from them and the previous state. The returned state must come back as `previous`, or the away
 * count restarts.
 */
#include "presence/presence_round.h"

#include "platform/presence_probe.h"

namespace chronodeck::presence {

PresenceRound presence_round(const PresenceState& previous, const PresenceReadings& readings) {
  PresenceRound round;
  std::uint64_t idle = 0;
  if (readings.away.value_or(false)) {
    // Two away rounds after a present one give 1, then 2; idle stays 0 in both.
    round.state = {true, previous.away_rounds + 1};
  } else {
    // The windows re-read the displays: a locked or switched session is when monitors come and go.
    if (previous.away) round.events.push_back({kDisplaysChangedEvent, Json(nullptr)});
    idle = readings.idle_seconds.value_or(0);
    round.state = {false, 0};
  }
  round.events.push_back({kIdleSecsEvent, Json(idle)});
  round.events.push_back({kAwaySecsEvent, Json(round.state.away_rounds)});
  return round;
}

namespace {

template <typename Read>
auto read_or_nothing(Read read) -> decltype(read()) {
  try {
    return read();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

PresenceReadings read_presence(platform::PresenceProbe& probe) {
  PresenceReadings readings;
  readings.away = read_or_nothing([&] { return probe.session_away(); });
  if (!readings.away.value_or(false)) readings.idle_seconds = read_or_nothing([&] { return probe.idle_seconds(); });
  return readings;
}

}  // namespace chronodeck::presence
