#pragma once
// Splits a server-sent-events body into lines and lines into events.
//
// Lines end at LF; one CR directly before the LF is dropped; a lone CR is an
// ordinary byte. Each line must be UTF-8. An empty line completes the pending
// event when it has data lines ("message" when no name was given) and always
// clears the pending name and data. Lines of 1 to 4 bytes are ignored;
// "event:" (6 bytes or more) sets the name without its leading white space;
// "data:" adds a data line without one leading blank; every other line (ids,
// retry hints, comments, other fields, other letter case) is ignored. Data
// lines that no empty line completes are dropped at the end of the stream.
//
// One line and one pending event are bounded so that a faulty or hostile
// server cannot make us hold unbounded memory; going past a bound ends the
// stream with an error, as an invalid line does. The page knows these errors
// by the kind their text begins with (kEventTooLargeKind and a colon, then
// the words for a person: "event stream line longer than <n> bytes") and
// fetches what the stream could not carry.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chronodeck::brix_http {

inline constexpr std::size_t kMaxEventStreamLineBytes = 1'048'576;
inline constexpr std::size_t kMaxEventStreamEventBytes = 10'485'760;
inline constexpr const char* kInvalidUtf8Text = "stream did not contain valid UTF-8";
// The page reads this name (eventTooLargeKind in page/core/live_events.ts), not
// the words after it: the two change only together.
inline constexpr const char* kEventTooLargeKind = "event-too-large";

struct StreamEvent {
  std::string event;
  std::string data;
  bool operator==(const StreamEvent&) const = default;
};

class EventStreamParser {
 public:
  enum class State { reading, stopped, failed };

  struct Hooks {
    // Asked after every line read, before the line is looked at; true drops the
    // line and ends the stream quietly.
    std::function<bool()> stop_requested;
    std::function<void(StreamEvent)> on_event;
  };

  explicit EventStreamParser(Hooks hooks, std::size_t max_line_bytes = kMaxEventStreamLineBytes,
                             std::size_t max_event_bytes = kMaxEventStreamEventBytes);

  // Feeds received bytes in any slicing. Once the state is no longer
  // `reading`, further bytes are ignored.
  State feed(std::string_view bytes);
  // The stream ended: a last line without LF is still a line.
  State finish();

  State state() const { return state_; }
  // The read error that ended the stream when the state is `failed`.
  const std::string& error() const { return error_; }

 private:
  void take_line(std::string_view line);
  void fail(std::string text);
  void fail_too_large(const std::string& words);

  Hooks hooks_;
  std::size_t max_line_bytes_;
  std::size_t max_event_bytes_;
  State state_ = State::reading;
  std::string error_;
  std::string partial_line_;
  std::optional<std::string> pending_name_;
  std::vector<std::string> pending_data_;
  std::size_t pending_data_bytes_ = 0;
};

}  // namespace chronodeck::brix_http
