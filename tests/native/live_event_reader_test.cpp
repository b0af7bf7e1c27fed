// The live-event reader end to end: sse_open/sse_close against loopback
// servers, events reaching the page only through the main thread.
#include <gtest/gtest.h>

#include <thread>

#include "brix_http/event_stream_parser.h"
#include "brix_http/live_event_reader.h"
#include "brix_http/sse_commands.h"
#include "brix_http/sse_state.h"
#include "framework/command_env.h"
#include "oauth/oauth_state.h"
#include "support/fake_host.h"
#include "support/scripted_server.h"
#include "support/test_system.h"
#include "support/unreachable_secret_store.h"
#include "support/wait_until.h"

namespace chronodeck::brix_http {
namespace {

using test_support::ScriptedServer;
using test_support::ServerConnection;
using namespace std::chrono_literals;

// The head gives no Content-Length, so the body runs until the connection closes. Its closing
// empty line means that whatever a script sends after it is already stream data.
const std::string kStreamHead = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n\r\n";

// Every key is written even when its value is null, and in the order that the dumped text in the
// first test expects.
Json message(std::uint32_t id, Json event, Json data, bool closed, Json status, Json error) {
  Json j = Json::object();
  j["id"] = id;
  j["event"] = std::move(event);
  j["data"] = std::move(data);
  j["closed"] = closed;
  j["status"] = std::move(status);
  j["error"] = std::move(error);
  return j;
}

// The defaults describe a quiet end. A refused request fills in the status and perhaps the body as
// data, a failed read fills in the error, and the event is null in either case.
Json final_message(std::uint32_t id, Json status = nullptr, Json data = nullptr, Json error = nullptr) {
  return message(id, nullptr, std::move(data), true, std::move(status), std::move(error));
}

// Opens streams through the real command and gathers what the page would receive. Readers only
// post their messages, so a test sees nothing until it drains the host.
class LiveEventReaderTest : public ::testing::Test {
 protected:
  // The test thread plays the main thread: runs what the readers posted
  // until `id` has had its final message.
  std::vector<Json> messages_until_closed(std::uint32_t id, std::chrono::milliseconds limit = 10s) {
    // A time-out is recorded as a failure but does not stop the test: the messages that did arrive
    // are still returned, so the caller's comparison shows how far the stream got.
    const bool closed = host.drain_until(
        [&] {
          // Streams share one host, so a final message counts only if it carries the awaited id.
          for (const auto& m : host.emitted_payloads("brix-sse")) {
            if (m["id"] == id && m["closed"] == true) return true;
          }
          return false;
        },
        limit);
    if (!closed) ADD_FAILURE() << "stream " << id << " did not end";
    return of_stream(id);
  }

  // Keeps the order of emission, which the tests compare. Messages from earlier streams with the
  // same id are included.
  std::vector<Json> of_stream(std::uint32_t id) {
    std::vector<Json> out;
    for (const auto& m : host.emitted_payloads("brix-sse")) {
      if (m["id"] == id) out.push_back(m);
    }
    return out;
  }

  // An ok outcome means only that the arguments were accepted. A refused connection or an unusable
  // URL comes later, as the stream's final message.
  CommandOutcome open(std::uint32_t id, const std::string& url, Json headers = Json::object()) {
    return sse_open_command(env, Json{{"id", id}, {"url", url}, {"headers", std::move(headers)}});
  }

  // Runs before the members below are destroyed, so readers still open at the end of a test get up
  // to five seconds to finish while the host and the state exist.
  void TearDown() override { sse.stop_all(5s); }

  test_support::FakeHost host;
  oauth::OauthState oauth;
  SseState sse;
  test_support::UnreachableSecretStore secrets;
  // Built from the members above it, so it must stay after them: members are initialised in the
  // order of declaration.
  framework::CommandEnv env{host, oauth, sse, secrets, test_support::test_system()};
};

TEST_F(LiveEventReaderTest, EventsThenOneFinalMessageWithAllSixKeys) {
  ScriptedServer server([](ServerConnection& c) {
    c.read_request();
    c.send(kStreamHead);
    // The line that begins with a colon is a comment in the stream format and gives no event. The
    // first message expected is therefore the timer.
    c.send(": hello\n\nevent: timer\ndata: {\"running\":true}\n\n");
    // A pause, so that the rest most likely reaches the reader in a read of its own.
    std::this_thread::sleep_for(20ms);
    // Here the lines end in CRLF, and the two data lines join to "a\nb" under the default name
    // "message". The last two lines have no empty line after them when the stream ends, so that
    // event is dropped.
    c.send("data: a\r\ndata: b\r\n\r\nid: 5\ndata: left without an empty line\n");
  });
  auto opened = open(7, server.url("/api/ext/v1/events"), Json{{"Authorization", "Bearer tok"}});
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened.json().is_null());
  // Nothing reaches the page except through the main thread.
  EXPECT_TRUE(host.emitted.empty());

  const auto messages = messages_until_closed(7);
  // The script ends without holding the connection open. A plain end of the stream is no failure,
  // so the final message has neither status nor error.
  const std::vector<Json> expected = {
      message(7, "timer", "{\"running\":true}", false, nullptr, nullptr),
      message(7, "message", "a\nb", false, nullptr, nullptr),
      final_message(7),
  };
  EXPECT_EQ(messages, expected);
  // Comparing the text pins what the page parses: all six keys in this order, with the nulls
  // written out.
  EXPECT_EQ(messages.back().dump(), R"({"id":7,"event":null,"data":null,"closed":true,"status":null,"error":null})");

  ASSERT_EQ(server.requests().size(), 1u);
  const std::string request = server.requests()[0];
  // A search from the end that may start only at position 0 is a test for the beginning of the
  // text.
  EXPECT_EQ(request.rfind("GET /api/ext/v1/events HTTP/1.1\r\n", 0), 0u) << request;
  // The line breaks on both sides make the match a whole header line, not part of another header's
  // value.
  const auto accept = request.find("\r\nAccept: text/event-stream\r\n");
  const auto auth = request.find("\r\nAuthorization: Bearer tok\r\n");
  ASSERT_NE(accept, std::string::npos) << request;
  ASSERT_NE(auth, std::string::npos) << request;
  // The reader's own Accept header goes out before the headers the page passed in.
  EXPECT_LT(accept, auth);
}

TEST_F(LiveEventReaderTest, AnErrorStatusGivesOnlyTheFinalMessageWithStatusAndBody) {
  struct Case {
    std::uint32_t id;
    std::string answer;
    Json final;
  };
  // The title has a letter that takes two bytes in UTF-8. Content-Length counts bytes, and so does
  // size().
  const std::string problem = R"({"type":"urn:brix:problem:unauthorized","title":"Neplatný token"})";
  // In the first case the length ends the body, so the event-like text after it is ignored. The
  // second promises 50 bytes and sends 3: the cut body is dropped but the status is kept. The
  // third has no length, so everything up to the close is the body, and "data: x" in it is not
  // read as an event.
  const std::vector<Case> cases = {
      {1,
       "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/problem+json\r\nContent-Length: " +
           std::to_string(problem.size()) + "\r\n\r\n" + problem + "data: not an event\n\n",
       final_message(1, 401, problem)},
      {2, "HTTP/1.1 503 Busy\r\nContent-Length: 50\r\n\r\ncut", final_message(2, 503, nullptr)},
      {3, "HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\ndata: x\n\n", final_message(3, 404, "data: x\n\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The script holds a reference to the case, which outlives this server: the server is
    // destroyed at the end of each pass.
    ScriptedServer server([&c](ServerConnection& conn) {
      conn.read_request();
      conn.send(c.answer);
    });
    ASSERT_TRUE(open(c.id, server.url("/events")).ok());
    EXPECT_EQ(messages_until_closed(c.id), std::vector<Json>{c.final});
  }
}

TEST_F(LiveEventReaderTest, ReadFailuresEndTheStreamWithTheirText) {
  // 0xC3 begins a two-byte UTF-8 sequence and 0x28 cannot continue one. The valid event before it
  // must still arrive. The server holds the connection open, so it is the reader that ends the
  // stream.
  ScriptedServer bad_utf8([](ServerConnection& c) {
    c.read_request();
    c.send(kStreamHead + "data: ok\n\ndata: \xC3\x28\n\n");
    c.hold_open();
  });
  ASSERT_TRUE(open(1, bad_utf8.url("/")).ok());
  EXPECT_EQ(messages_until_closed(1),
            (std::vector<Json>{message(1, "message", "ok", false, nullptr, nullptr),
                               final_message(1, nullptr, nullptr, "stream did not contain valid UTF-8")}));

  // A server is started and destroyed only to learn a port on which nothing listens any more. The
  // connection error depends on the system, so the test asks just for some text.
  int free_port = 0;
  {
    ScriptedServer gone([](ServerConnection&) {});
    free_port = gone.port();
  }
  ASSERT_TRUE(open(2, "http://127.0.0.1:" + std::to_string(free_port) + "/").ok());
  auto refused = messages_until_closed(2);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_TRUE(refused[0]["status"].is_null());
  EXPECT_TRUE(refused[0]["error"].is_string());

  ASSERT_TRUE(open(3, "file:///etc/hostname").ok());
  auto not_http = messages_until_closed(3);
  ASSERT_EQ(not_http.size(), 1u);
  EXPECT_TRUE(not_http[0]["error"].is_string());

  // A line break inside a header value would begin a second header in the request. The stream ends
  // with an error before any connection is made, which the count of accepted connections shows.
  ScriptedServer never_asked([](ServerConnection& c) { c.read_request(); });
  ASSERT_TRUE(open(4, never_asked.url("/"), Json{{"X-Evil", "a\r\nX-Injected: 1"}}).ok());
  auto injected = messages_until_closed(4);
  ASSERT_EQ(injected.size(), 1u);
  EXPECT_EQ(injected[0]["error"], "invalid HTTP header value");
  EXPECT_EQ(never_asked.accepted(), 0);
}

// The page tells this end from others by the kind its error text begins
// with, whatever the words after it: the timer it missed must be fetched.
TEST_F(LiveEventReaderTest, ALinePastTheBoundEndsTheStreamWithTheKindThePageReads) {
  // With its "data: " prefix the line is six bytes over the bound of 1048576. The timer event is
  // not delivered, not even cut short, while the event before it is.
  ScriptedServer server([](ServerConnection& c) {
    c.read_request();
    c.send(kStreamHead + "data: ok\n\nevent: timer\ndata: " + std::string(kMaxEventStreamLineBytes, 'x') + "\n\n");
    c.hold_open();
  });
  ASSERT_TRUE(open(1, server.url("/")).ok());
  const auto messages = messages_until_closed(1);
  EXPECT_EQ(messages,
            (std::vector<Json>{
                message(1, "message", "ok", false, nullptr, nullptr),
                final_message(1, nullptr, nullptr, "event-too-large: event stream line longer than 1048576 bytes")}));
  // The comparison above does not stop the test when it fails, so the size and the type are
  // asserted before they are relied on.
  ASSERT_EQ(messages.size(), 2u);
  ASSERT_TRUE(messages[1]["error"].is_string());
  EXPECT_EQ(messages[1]["error"].get<std::string>().rfind(std::string(kEventTooLargeKind) + ": ", 0), 0u);
}

TEST_F(LiveEventReaderTest, ASilentServerEndsInTheReadTimeOut) {
  ScriptedServer silent([](ServerConnection& c) {
    c.read_request();
    c.send(kStreamHead + "data: one\n\n");
    c.hold_open();
  });
  // The stream is built by hand because the open command takes no time-outs, and the test could
  // not wait for the usual one.
  LiveEventStream stream{sse.outlet_for(host), 9, silent.url("/"), {}, base::make_stop_flag()};
  // The second duration is the read time-out. It appears again in the error text, in milliseconds.
  live_event_reader_loop(stream, LiveEventTimeouts{15s, 1500ms});
  auto messages = messages_until_closed(9);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["data"], "one");
  EXPECT_EQ(messages[1]["error"], "event stream read timed out: no data for 1500 ms");
}

TEST_F(LiveEventReaderTest, CloseEndsASilentStreamQuietly) {
  ScriptedServer silent([](ServerConnection& c) {
    c.read_request();
    c.send(kStreamHead);
    c.hold_open();
  });
  ASSERT_TRUE(open(5, silent.url("/")).ok());
  // The reader has asked: the close finds it connected.
  ASSERT_TRUE(test_support::wait_until([&] { return silent.requests().size() == 1; }));
  // A stream's stop flag is registered under its id while it is open. Closing takes the entry out,
  // as the check after the command shows.
  EXPECT_TRUE(sse.stop_flags.contains(5));

  auto closed = sse_close_command(env, Json{{"id", 5}});
  ASSERT_TRUE(closed.ok());
  EXPECT_FALSE(sse.stop_flags.contains(5));
  // Well inside the 60-second bound of the read time-out.
  EXPECT_EQ(messages_until_closed(5, 5s), std::vector<Json>{final_message(5)});
}

// Closing an id that is not open succeeds with null, just as closing an open one does, and leaves
// the flags of other streams in place.
TEST_F(LiveEventReaderTest, CloseOfAnUnknownIdChangesNothing) {
  ScriptedServer silent([](ServerConnection& c) {
    c.read_request();
    c.send(kStreamHead);
    c.hold_open();
  });
  ASSERT_TRUE(open(1, silent.url("/")).ok());
  auto closed = sse_close_command(env, Json{{"id", 2}});
  ASSERT_TRUE(closed.ok());
  EXPECT_TRUE(closed.json().is_null());
  EXPECT_TRUE(sse.stop_flags.contains(1));
  // Nothing marks that a stopped reader would have ended by now: a reader that
  // was stopped by mistake ends within a poll, far inside this time.
  constexpr auto kTimeForAWronglyStoppedReaderToEnd = 300ms;
  std::this_thread::sleep_for(kTimeForAWronglyStoppedReaderToEnd);
  host.drain();
  // The server sends only the head, so any message here would be a final one from a reader stopped
  // by mistake.
  EXPECT_TRUE(of_stream(1).empty());
}

TEST_F(LiveEventReaderTest, ReopeningAnIdStopsTheOldReaderWhichStillSendsItsFinalMessage) {
  // Counts connections so that only the second one sends an event. It is atomic because the
  // scripts of two connections may run at the same time.
  std::atomic<int> connection_number{0};
  ScriptedServer server([&](ServerConnection& c) {
    const int n = ++connection_number;
    c.read_request();
    c.send(kStreamHead);
    if (n == 2) c.send("data: from the second\n\n");
    c.hold_open();
  });
  ASSERT_TRUE(open(3, server.url("/first")).ok());
  // Without this wait the second reader could connect first and take number 1, and then the event
  // would go to the reader being stopped.
  ASSERT_TRUE(test_support::wait_until([&] { return server.requests().size() == 1; }));
  ASSERT_TRUE(open(3, server.url("/second")).ok());

  std::vector<Json> messages;
  // The list is gathered anew on each pass. The result is not needed, since the size check below
  // fails if the time runs out.
  host.drain_until([&] {
    messages = of_stream(3);
    return messages.size() >= 2;
  });
  // The first reader's final message and the second reader's event, in either order.
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_NE(std::find(messages.begin(), messages.end(), final_message(3)), messages.end());
  EXPECT_NE(
      std::find(messages.begin(), messages.end(), message(3, "message", "from the second", false, nullptr, nullptr)),
      messages.end());
}

TEST_F(LiveEventReaderTest, ArgumentsAreReadInOrder) {
  // Both arguments are wrong and the headers are absent, yet the error names only the id: reading
  // stops at the first bad argument.
  auto bad = sse_open_command(env, Json{{"id", -1}, {"url", 5}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "invalid args `id` for command `sse_open`: invalid value: integer `-1`, expected u32");
  // A refused id registers no stream, not even under zero.
  EXPECT_FALSE(sse.stop_flags.contains(0));
}

// Stands outside the fixture because it must free the host while the state and its readers live
// on.
TEST(LiveEventShutdown, StopAllEndsEveryReaderAndALateFinalMessageReachesNoFreedHost) {
  ScriptedServer silent([](ServerConnection& c) {
    c.read_request();
    c.send(kStreamHead);
    c.hold_open();
  });
  SseState sse;
  auto host = std::make_unique<test_support::FakeHost>();
  oauth::OauthState oauth;
  test_support::UnreachableSecretStore secrets;
  {
    // The environment refers to the host, so it gets a scope of its own and is gone before the
    // host is freed.
    framework::CommandEnv env{*host, oauth, sse, secrets, test_support::test_system()};
    for (std::uint32_t id : {1u, 2u}) {
      ASSERT_TRUE(sse_open_command(env, Json{{"id", id}, {"url", silent.url("/")}, {"headers", Json::object()}}).ok());
    }
  }
  // Both requests have arrived, so both readers are running and connected when the stop comes.
  ASSERT_TRUE(test_support::wait_until([&] { return silent.requests().size() == 2; }));
  ASSERT_EQ(sse.census()->live(), 2);

  // No grace: the readers are still running when the host goes away.
  sse.stop_all(0ms);
  host.reset();
  // The readers notice the stop and send their final messages about now, with the host already
  // gone. An empty census shows that they ended all the same.
  EXPECT_TRUE(sse.census()->wait_until_empty(5s));

  // After shutdown no reader starts.
  test_support::FakeHost later_host;
  framework::CommandEnv env{later_host, oauth, sse, secrets, test_support::test_system()};
  // The command still reports ok after shutdown, but the census stays at zero.
  ASSERT_TRUE(sse_open_command(env, Json{{"id", 3}, {"url", silent.url("/")}, {"headers", Json::object()}}).ok());
  EXPECT_EQ(sse.census()->live(), 0);
}

}  // namespace
}  // namespace chronodeck::brix_http
