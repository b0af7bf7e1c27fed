// The line and field rules of the live-event stream, as one table. Every case
// is fed whole and byte by byte: the slicing of the network must not matter.
#include "brix_http/event_stream_parser.h"

#include <gtest/gtest.h>

namespace chronodeck::brix_http {
namespace {

using State = EventStreamParser::State;

// One row of the table: the bytes fed in, and the events, state and error text expected once the
// stream has ended.
struct Case {
  const char* what;
  std::string stream;
  std::vector<StreamEvent> events;
  // A stream that ends in good order leaves the parser in reading even after finish(), so rows
  // without a failure or a stop can leave this out.
  State end = State::reading;
  std::string error;
  // The stop flag turns on once this many lines have been read (0: never).
  int stop_after_lines = 0;
};

struct Outcome {
  std::vector<StreamEvent> events;
  State state;
  std::string error;
};

// Feeds the stream in pieces of slice bytes, as a network might, and collects what the parser
// gives out. slice must be above zero, or the loop would not advance.
Outcome run(const Case& c, std::size_t slice, std::size_t max_line, std::size_t max_event) {
  Outcome out;
  int lines = 0;
  // The parser asks the stop check once for each line it has read, so counting the calls counts
  // the lines. With stop_after_lines at 0 the first half of the condition is false and nothing is
  // counted.
  EventStreamParser parser({[&] { return c.stop_after_lines > 0 && ++lines >= c.stop_after_lines; },
                            [&](StreamEvent ev) { out.events.push_back(std::move(ev)); }},
                           max_line, max_event);
  std::string_view rest = c.stream;
  // Once the parser has failed or stopped, the rest of the stream is not fed.
  while (!rest.empty() && parser.state() == State::reading) {
    parser.feed(rest.substr(0, slice));
    // substr shortens the last piece by itself, but remove_prefix must not be given more than is
    // left, hence the min.
    rest.remove_prefix(std::min(slice, rest.size()));
  }
  // finish() comes before error() because a last line without LF is judged only there: a stream
  // ending in the cut character "\xE2\x82" is still reading until this call turns it into failed.
  out.state = parser.finish();
  out.error = parser.error();
  return out;
}

// The whole error text, shared by the rows in which a line is not valid UTF-8.
const std::string kInvalidUtf8 = "stream did not contain valid UTF-8";

TEST(EventStreamParser, LineAndFieldRules) {
  // The rows are run with a line limit of 64 bytes and an event limit of 99. "data: " takes 6
  // bytes, so 58 more make a line of exactly 64 and 59 are one too many; a CR before the LF is not
  // counted. Joined data lines count their LFs: 40 + 1 + 40 + 1 + 17 is 99 and passes, while 18 at
  // the end gives 100. In the row that stops after 3 lines, the third is "data: b", after "data:
  // a" and the empty line, so event a is already out.
  const std::vector<Case> cases = {
      {"name, JSON data, empty line", "event: timer\ndata: {\"a\":1}\n\n", {{"timer", "{\"a\":1}"}}},
      {"two data lines join with one LF", "data: a\ndata: b\n\n", {{"message", "a\nb"}}},
      {"no name gives message", "data:x\n\n", {{"message", "x"}}},
      {"one leading blank is dropped", "data: x\n\n", {{"message", "x"}}},
      {"only one leading blank is dropped", "data:  x\n\n", {{"message", " x"}}},
      {"bare data: is an empty data line", "data:\n\n", {{"message", ""}}},
      {"data: and one blank is an empty data line", "data: \n\n", {{"message", ""}}},
      {"an empty data line among others", "data: a\ndata:\ndata: b\n\n", {{"message", "a\n\nb"}}},
      {"event: alone names the event with the empty text", "event:\ndata: x\n\n", {{"", "x"}}},
      {"leading white space of a name goes, trailing stays", "event:  timer \ndata: x\n\n", {{"timer ", "x"}}},
      {"Unicode white space leads a name too", "event:\t\xC2\xA0\xE3\x80\x80timer\ndata: x\n\n", {{"timer", "x"}}},
      {"a later name replaces an earlier one", "event: a\nevent: b\ndata: x\n\n", {{"b", "x"}}},
      {"an empty line without data emits nothing and forgets the name", "event: a\n\ndata: x\n\n", {{"message", "x"}}},
      {"blank lines alone emit nothing", "\n\n\n", {}},
      {"comment, id, retry, capital E, data without colon are ignored",
       ": keep-alive\nid: 7\nretry: 1000\nEvent: other\nData: no\ndata\nfoo: bar\nevent\ndata: x\n\n",
       {{"message", "x"}}},
      {"lines of 1 to 4 bytes are ignored", "d\nda\ndat\ndata\ndata: x\n\n", {{"message", "x"}}},
      {"CRLF parses like LF", "event: timer\r\ndata: a\r\ndata: b\r\n\r\n", {{"timer", "a\nb"}}},
      {"only one CR before LF is dropped", "data: x\r\r\n\n", {{"message", "x\r"}}},
      {"a lone CR does not end a line", "data: a\rdata: b\n\n", {{"message", "a\rdata: b"}}},
      {"a line of CR alone is empty", "data: x\n\r\n", {{"message", "x"}}},
      {"data without a closing empty line is dropped at the end", "data: a\n\ndata: b\n", {{"message", "a"}}},
      {"a last line without LF is read (and completes nothing)", "data: a\n\ndata: b", {{"message", "a"}}},
      {"events keep their order", "data: 1\n\nevent: t\ndata: 2\n\n", {{"message", "1"}, {"t", "2"}}},
      {"UTF-8 data passes through",
       "data: \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD \xF0\x9F\x98\x80\n\n",
       {{"message", "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD \xF0\x9F\x98\x80"}}},
      {"invalid UTF-8 ends the stream, earlier events stay",
       "data: a\n\ndata: \xFF\n\ndata: b\n\n",
       {{"message", "a"}},
       State::failed,
       kInvalidUtf8},
      {"invalid UTF-8 in an ignored line still ends the stream", ": \xC3\n", {}, State::failed, kInvalidUtf8},
      {"invalid UTF-8 in a last line without LF",
       "data: a\n\n\xE2\x82",
       {{"message", "a"}},
       State::failed,
       kInvalidUtf8},
      {"a stop drops the line read with it", "data: a\n\ndata: b\n\n", {{"message", "a"}}, State::stopped, "", 3},
      {"a stop is seen on an ignored line", ": ping\ndata: a\n\n", {}, State::stopped, "", 1},
      {"a stop is seen before an invalid line is judged", "\xFF\n", {}, State::stopped, "", 1},
      {"a line at the line limit passes",
       "data: " + std::string(58, 'x') + "\n\n",
       {{"message", std::string(58, 'x')}}},
      {"a line at the limit may still carry CR",
       "data: " + std::string(58, 'x') + "\r\n\n",
       {{"message", std::string(58, 'x')}}},
      {"a line over the line limit ends the stream",
       "data: a\n\ndata: " + std::string(59, 'x') + "\n",
       {{"message", "a"}},
       State::failed,
       "event-too-large: event stream line longer than 64 bytes"},
      {"an endless line is refused before its end",
       std::string(200, 'x'),
       {},
       State::failed,
       "event-too-large: event stream line longer than 64 bytes"},
      {"an event at the event limit passes",
       "data: " + std::string(40, 'a') + "\ndata: " + std::string(40, 'b') + "\ndata: " + std::string(17, 'c') + "\n\n",
       {{"message", std::string(40, 'a') + "\n" + std::string(40, 'b') + "\n" + std::string(17, 'c')}}},
      {"an event over the event limit ends the stream",
       "data: " + std::string(40, 'a') + "\ndata: " + std::string(40, 'b') + "\ndata: " + std::string(18, 'c') + "\n\n",
       {},
       State::failed,
       "event-too-large: event stream event longer than 99 bytes"},
  };
  for (const auto& c : cases) {
    // The first size is larger than the stream and feeds it in one call. Size 1 cuts between CR
    // and LF and inside UTF-8 characters, and 7 gives pieces that can hold the end of one line and
    // the start of the next.
    for (const std::size_t slice : {c.stream.size() + 1, std::size_t(1), std::size_t(7)}) {
      SCOPED_TRACE(std::string(c.what) + ", fed in slices of " + std::to_string(slice));
      // The small limits keep the rows for long lines and events readable; the default line limit
      // has its own test below.
      const Outcome out = run(c, slice, 64, 99);
      EXPECT_EQ(out.events, c.events);
      EXPECT_EQ(out.state, c.end);
      EXPECT_EQ(out.error, c.error);
    }
  }
}

TEST(EventStreamParser, ByDefaultALineMayHoldOneMebibyte) {
  for (const std::size_t length : {kMaxEventStreamLineBytes, kMaxEventStreamLineBytes + 1}) {
    std::vector<StreamEvent> events;
    // No stop check is given, which means the stream is not stopped from outside, and the limits
    // are left at their defaults.
    EventStreamParser parser({nullptr, [&](StreamEvent ev) { events.push_back(std::move(ev)); }});
    // "data:" without a blank is 5 bytes, so the line is exactly length bytes long, its LF not
    // counted.
    parser.feed("data:" + std::string(length - 5, 'x') + "\n\n");
    // At the limit the empty line completes the event without a call to finish(). One byte more
    // and the parser fails with no event given out.
    EXPECT_EQ(events.size(), length == kMaxEventStreamLineBytes ? 1u : 0u);
    EXPECT_EQ(parser.state(), length == kMaxEventStreamLineBytes ? State::reading : State::failed);
  }
}

}  // namespace
}  // namespace chronodeck::brix_http
