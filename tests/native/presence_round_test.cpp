/*
 * Checks the pure step from one state and one pair of readings to the next state and its events,
 * and the function that takes those readings from a probe. The table feeds each round's resulting
 * state into the next, so counters and the return from away are tested over sequences, not single
 * calls. The tests after it look at the JSON types and at the probe: the order of its questions,
 * and what becomes of its exceptions. No thread, clock or display takes part.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/presence_probe.h"
#include "presence/presence_round.h"

namespace chronodeck::presence {
namespace {

// Stands for "could not be read", which differs from a known false: the probe's caller decides
// what it counts as.
constexpr std::optional<bool> kUnknownAway = std::nullopt;
// Likewise no reading at all, as opposed to a known idle time of 0 seconds.
constexpr std::optional<std::uint64_t> kUnknownIdle = std::nullopt;

// One line per event, e.g. "idle-secs 30" or "vx:displays-changed null".
std::vector<std::string> lines_of(const std::vector<PresenceEvent>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.name + " " + e.payload.dump());
  return out;
}

// One named sequence of rounds; the name also becomes the last part of the test's name, so it may
// hold only letters, digits and underscores and must be unique.
struct RoundCase {
  const char* name;
  std::vector<PresenceReadings> rounds;            // from the start state
  std::vector<std::vector<std::string>> expected;  // events of each round
};

// GoogleTest finds this by argument lookup and prints the name in failures, instead of a dump of
// the struct's bytes.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class PresenceRoundTable : public ::testing::TestWithParam<RoundCase> {};

TEST_P(PresenceRoundTable, EmitsTheRoundsEventsInOrder) {
  const RoundCase& c = GetParam();
  // Both lists are read with the same index below, so a table row with a missing round must stop
  // here.
  ASSERT_EQ(c.rounds.size(), c.expected.size());
  // The default state is present with nothing counted, which is why a first present round sends no
  // displays event.
  PresenceState state;
  for (size_t i = 0; i < c.rounds.size(); ++i) {
    PresenceRound round = presence_round(state, c.rounds[i]);
    EXPECT_EQ(lines_of(round.events), c.expected[i]) << "round " << i + 1;
    // Carrying the state over is what makes the away counter go 1, 2, 3 across locked rounds and
    // lets a later round notice the return.
    state = round.state;
  }
}

// Every round sends idle-secs before away-secs, and a return puts the displays event ahead of
// both. Going from {true, unknown} to {false, 3} therefore gives displays-changed, idle 3 and away
// 0, while the next present round gives only the last two kinds.
INSTANTIATE_TEST_SUITE_P(
    Rounds, PresenceRoundTable,
    ::testing::Values(
        RoundCase{"IdleCountsUpWhilePresent",
                  {{false, 30}, {false, 31}, {false, 32}},
                  {{"idle-secs 30", "away-secs 0"}, {"idle-secs 31", "away-secs 0"}, {"idle-secs 32", "away-secs 0"}}},
        RoundCase{"InputResetsIdle",
                  {{false, 45}, {false, 0}},
                  {{"idle-secs 45", "away-secs 0"}, {"idle-secs 0", "away-secs 0"}}},
        RoundCase{"LockedRoundsCountAwayWithIdleZero",
                  // The idle reading of an away round is ignored.
                  {{false, 12}, {true, 13}, {true, 14}, {true, kUnknownIdle}},
                  {{"idle-secs 12", "away-secs 0"},
                   {"idle-secs 0", "away-secs 1"},
                   {"idle-secs 0", "away-secs 2"},
                   {"idle-secs 0", "away-secs 3"}}},
        RoundCase{"ReturnFromAwayTellsTheDisplaysFirstOnce",
                  {{true, kUnknownIdle}, {false, 3}, {false, 4}},
                  {{"idle-secs 0", "away-secs 1"},
                   {"vx:displays-changed null", "idle-secs 3", "away-secs 0"},
                   {"idle-secs 4", "away-secs 0"}}},
        RoundCase{"AwayCounterStartsOverAfterReturning",
                  {{true, kUnknownIdle}, {true, kUnknownIdle}, {false, 0}, {true, kUnknownIdle}},
                  {{"idle-secs 0", "away-secs 1"},
                   {"idle-secs 0", "away-secs 2"},
                   {"vx:displays-changed null", "idle-secs 0", "away-secs 0"},
                   {"idle-secs 0", "away-secs 1"}}},
        RoundCase{"UnknownSessionStateCountsAsPresent",
                  {{kUnknownAway, 20}, {kUnknownAway, 21}},
                  {{"idle-secs 20", "away-secs 0"}, {"idle-secs 21", "away-secs 0"}}},
        RoundCase{"UnknownSessionStateAfterAwayIsAReturn",
                  {{true, kUnknownIdle}, {kUnknownAway, 7}},
                  {{"idle-secs 0", "away-secs 1"}, {"vx:displays-changed null", "idle-secs 7", "away-secs 0"}}},
        RoundCase{"UnknownIdleCountsAsNoIdle",
                  {{false, 50}, {false, kUnknownIdle}, {kUnknownAway, kUnknownIdle}},
                  {{"idle-secs 50", "away-secs 0"}, {"idle-secs 0", "away-secs 0"}, {"idle-secs 0", "away-secs 0"}}},
        RoundCase{"LargeIdleIsCarriedWhole",
                  // Beyond 32 bits: a machine left alone for a very long time is not wrapped to a small idle.
                  {{false, 5'000'000'000ULL}},
                  {{"idle-secs 5000000000", "away-secs 0"}}}),
    [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

TEST(PresenceRound, PayloadsAreJsonNumbersAndNull) {
  PresenceRound away = presence_round({}, {true, std::nullopt});
  PresenceRound back = presence_round(away.state, {false, 9});
  // A fatal check, because the lines below index the three events.
  ASSERT_EQ(back.events.size(), 3u);
  EXPECT_TRUE(back.events[0].payload.is_null());
  // Stricter than a check for any number: a JSON value made from a signed integer would not pass,
  // even if it were positive.
  EXPECT_TRUE(back.events[1].payload.is_number_unsigned());
  EXPECT_TRUE(back.events[2].payload.is_number_unsigned());
  // The state holds whether the last round was away and how many away rounds have run in a row:
  // one here, and none after the return.
  EXPECT_EQ(away.state, (PresenceState{true, 1}));
  EXPECT_EQ(back.state, (PresenceState{false, 0}));
}

// A probe that answers from a script and records what it was asked.
class ScriptedProbe : public platform::PresenceProbe {
 public:
  std::optional<bool> away;
  std::optional<std::uint64_t> idle;
  // Makes the matching question throw after it has been noted in `asked`.
  bool throw_on_away = false;
  bool throw_on_idle = false;
  // The questions in the order they came, which is what the order test compares.
  std::vector<std::string> asked;

  std::optional<std::uint64_t> idle_seconds() override {
    asked.push_back("idle");
    if (throw_on_idle) throw std::runtime_error("display gone");
    return idle;
  }
  std::optional<bool> session_away() override {
    asked.push_back("away");
    if (throw_on_away) throw std::runtime_error("bus gone");
    return away;
  }
};

TEST(ReadPresence, AsksAwayFirstAndIdleOnlyWhenNotAway) {
  struct Case {
    std::optional<bool> away;
    std::vector<std::string> asked;
  };
  // An unknown away state must still lead to the idle question, because it counts as present.
  for (const Case& c : {Case{false, {"away", "idle"}}, Case{true, {"away"}}, Case{std::nullopt, {"away", "idle"}}}) {
    ScriptedProbe probe;
    probe.away = c.away;
    probe.idle = 17;
    PresenceReadings readings = read_presence(probe);
    EXPECT_EQ(probe.asked, c.asked);
    EXPECT_EQ(readings.away, c.away);
    // The probe would answer 17 in every case. Only a known "away" leaves the reading empty; false
    // and unknown both give 17.
    EXPECT_EQ(readings.idle_seconds, c.away.value_or(false) ? std::nullopt : std::optional<std::uint64_t>(17));
  }
}

TEST(ReadPresence, AThrowingProbeGivesUnknownReadings) {
  // Both questions throw, so the idle time must still be asked for, and its own exception caught,
  // after the first one failed.
  ScriptedProbe probe;
  probe.throw_on_away = true;
  probe.throw_on_idle = true;
  PresenceReadings readings = read_presence(probe);
  EXPECT_EQ(readings.away, std::nullopt);
  EXPECT_EQ(readings.idle_seconds, std::nullopt);
  // ...which the round then counts as present with no idle time.
  PresenceRound round = presence_round({true, 4}, readings);
  EXPECT_EQ(lines_of(round.events),
            (std::vector<std::string>{"vx:displays-changed null", "idle-secs 0", "away-secs 0"}));
}

}  // namespace
}  // namespace chronodeck::presence
