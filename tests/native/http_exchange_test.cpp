// The HTTP bridge against real loopback servers that answer byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "brix_http/http_commands.h"
#include "brix_http/http_exchange.h"
#include "brix_http/response_head.h"
#include "brix_http/sse_state.h"
#include "framework/command_env.h"
#include "oauth/oauth_state.h"
#include "support/fake_host.h"
#include "support/scripted_server.h"
#include "support/test_system.h"
#include "support/unreachable_secret_store.h"

namespace chronodeck::brix_http {
namespace {

using test_support::ScriptedServer;
using test_support::ServerConnection;
using namespace std::chrono_literals;

// Builds a whole answer whose Content-Length matches the body, counted in bytes, so bodies with
// NULs work too. Each line in extra_headers must bring its own CRLF, because the Connection line
// follows directly.
std::string reply(std::string_view status_line, std::string_view body, std::string_view extra_headers = "") {
  return std::string(status_line) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         std::string(extra_headers) + "Connection: close\r\n\r\n" + std::string(body);
}

// The server reads the request before it sends, so the client's bytes are recorded and the answer
// is not ahead of the question. The raw text is sent as given, which lets a test promise more body
// than it delivers.
ScriptedServer answering(std::string raw) {
  return ScriptedServer([raw = std::move(raw)](ServerConnection& c) {
    c.read_request();
    c.send(raw);
  });
}

// Request line, then the header lines in sorted order, then the body.
struct SeenRequest {
  std::string request_line;
  std::vector<std::string> headers;
  std::string body;
};

// Expects a full request with the empty line that ends its head and at least one header line.
SeenRequest split_request(const std::string& raw) {
  SeenRequest seen;
  const auto head_end = raw.find("\r\n\r\n");
  std::istringstream head(raw.substr(0, head_end));
  std::string line;
  std::getline(head, line);
  // getline splits at LF and leaves the CR, which is cut off here. The request line has one
  // because the Host header follows it.
  seen.request_line = line.substr(0, line.size() - 1);
  while (std::getline(head, line)) {
    // The last header line has no CR: the head was cut just before the four bytes that end it.
    // Hence the check, where the request line could do without.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    seen.headers.push_back(line);
  }
  // Sorting makes the comparison independent of the order in which the headers are sent.
  std::sort(seen.headers.begin(), seen.headers.end());
  seen.body = raw.substr(head_end + 4);
  return seen;
}

TEST(HttpExchange, SendsExactlyThePagesHeadersAndLibcurlsProtocolHeaders) {
  struct Case {
    const char* what;
    HttpRequestArgs args;  // url path only; the server's address is put in front
    std::string request_line;
    std::vector<std::string> headers;  // besides Host, sorted
    std::string body;
  };
  // The header lists are complete, so a User-Agent, a default Accept or a Content-Type added on
  // the way would fail the test. A missing body and an empty one differ: PUT with an empty text
  // sends Content-Length: 0, POST without a body sends no length at all. A header with an empty
  // value is still sent, as "X-Empty:".
  const std::vector<Case> cases = {
      {"GET without headers",
       {"GET", "/api/ext/v1/me?x=1", {}, std::nullopt},
       "GET /api/ext/v1/me?x=1 HTTP/1.1",
       {"Accept-Encoding: gzip"},
       ""},
      {"POST with a JSON body",
       {"POST", "/token", {{"Content-Type", "application/json"}, {"Authorization", "Bearer abc"}}, "{\"a\":1}"},
       "POST /token HTTP/1.1",
       {"Accept-Encoding: gzip", "Authorization: Bearer abc", "Content-Length: 7", "Content-Type: application/json"},
       "{\"a\":1}"},
      {"PUT with an empty body",
       {"PUT", "/x", {}, std::string()},
       "PUT /x HTTP/1.1",
       {"Accept-Encoding: gzip", "Content-Length: 0"},
       ""},
      {"POST without a body", {"POST", "/x", {}, std::nullopt}, "POST /x HTTP/1.1", {"Accept-Encoding: gzip"}, ""},
      {"the page's own Accept and an empty value",
       {"GET", "/x", {{"Accept", "application/json"}, {"X-Empty", ""}}, std::nullopt},
       "GET /x HTTP/1.1",
       {"Accept-Encoding: gzip", "Accept: application/json", "X-Empty:"},
       ""},
      {"GET with a body",
       {"GET", "/x", {}, std::string("q")},
       "GET /x HTTP/1.1",
       {"Accept-Encoding: gzip", "Content-Length: 1"},
       "q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server = answering(reply("HTTP/1.1 200 OK", "ok"));
    HttpRequestArgs args = c.args;
    // The port is known only once the server is running, so the address cannot be part of the
    // table.
    args.url = "http://127.0.0.1:" + std::to_string(server.port()) + args.url;
    auto result = perform_http_request(args);
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result)) << std::get<std::string>(result);

    ASSERT_EQ(server.requests().size(), 1u);
    SeenRequest seen = split_request(server.requests()[0]);
    EXPECT_EQ(seen.request_line, c.request_line);
    std::vector<std::string> expected = c.headers;
    // Host carries the port because it is not the default one for http. It joins the list at the
    // end, which is why the list is sorted again.
    expected.push_back("Host: 127.0.0.1:" + std::to_string(server.port()));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen.headers, expected);
    EXPECT_EQ(seen.body, c.body);
  }
}

TEST(HttpExchange, AnswersEveryStatusWithItsBodyAndFailsOnlyWhenTheBodyOfASuccessIsLost) {
  const std::string problem = R"({"type":"urn:brix:problem:not-found","title":"Nenalezeno"})";
  // The length is given because the bytes contain NULs, at which a string made from the bare
  // literal would end.
  const std::string gzipped(
      "\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xab\xca\x2c\x28\x48\x4d\x51\x48\xca\x4f\xa9\x54\x38\xba\x2f\xa7\xf4"
      "\xe8\xd2\xfc\xd2\x23\xbd\xd9\x87\xf7\x02\x00\xf1\xca\xbc\x3d\x19\x00\x00\x00",
      46);
  struct Case {
    const char* what;
    std::string raw_answer;
    std::optional<HttpResponse> response;  // nothing: the call must fail
  };
  // When the body breaks off, the status decides: 503 is answered with an empty body, and the
  // "abc" that did arrive is not passed on, while 200 becomes an error because the page would take
  // the answer for whole. In the UTF-8 row the lone \xFF and the cut-off pair \xE2\x82 become one
  // replacement character each. Without a Content-Length, the end of the connection is the proper
  // end of the body.
  const std::vector<Case> cases = {
      {"200 with a body", reply("HTTP/1.1 200 OK", "{\"ok\":true}"), HttpResponse{200, "{\"ok\":true}"}},
      {"404 with a problem document", reply("HTTP/1.1 404 Not Found", problem), HttpResponse{404, problem}},
      {"204 without a body", "HTTP/1.1 204 No Content\r\n\r\n", HttpResponse{204, ""}},
      {"a redirect is answered, not followed", reply("HTTP/1.1 302 Found", "moved", "Location: /elsewhere\r\n"),
       HttpResponse{302, "moved"}},
      {"503 whose body breaks off", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 100\r\n\r\nabc",
       HttpResponse{503, ""}},
      {"200 whose body breaks off", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc", std::nullopt},
      {"invalid UTF-8 becomes replacement characters",
       reply("HTTP/1.1 200 OK",
             "a\xFF"
             "b\xE2\x82"),
       HttpResponse{200,
                    "a\xEF\xBF\xBD"
                    "b\xEF\xBF\xBD"}},
      {"a gzip-coded body is decoded", reply("HTTP/1.1 200 OK", gzipped, "Content-Encoding: gzip\r\n"),
       HttpResponse{200, "zipped body \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD"}},
      {"body up to the end of the connection", "HTTP/1.1 500 Oops\r\nConnection: close\r\n\r\nbroken",
       HttpResponse{500, "broken"}},
      {"interim heads before the answer are passed over",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n" +
           reply("HTTP/1.1 200 OK", "after"),
       HttpResponse{200, "after"}},
      {"an interim head is no answer head: a 503 after it whose body breaks off is still answered",
       "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 503 Busy\r\nContent-Length: 100\r\n\r\nabc", HttpResponse{503, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedServer server = answering(c.raw_answer);
    auto result = perform_http_request({"GET", server.url("/x"), {}, std::nullopt});
    if (c.response) {
      ASSERT_TRUE(std::holds_alternative<HttpResponse>(result)) << std::get<std::string>(result);
      EXPECT_EQ(std::get<HttpResponse>(result).status, c.response->status);
      EXPECT_EQ(std::get<HttpResponse>(result).body, c.response->body);
    } else {
      // The wording of this error is left open; it just must not be empty.
      ASSERT_TRUE(std::holds_alternative<std::string>(result));
      EXPECT_NE(std::get<std::string>(result), "");
    }
    // One connection for each call: the redirect to /elsewhere is not followed, and a body that
    // breaks off is not asked for again.
    EXPECT_EQ(server.accepted(), 1);
  }
}

// Feeds header lines straight into ResponseHead, without a server.
TEST(ResponseHead, InterimHeadsArePassedOver) {
  struct Case {
    const char* what;
    std::vector<std::string_view> lines;
    bool complete;
    // The status is that of the latest status line read, so an interim head already shows 100
    // while complete is still false.
    std::uint16_t status;
  };
  // The empty line completes the head only for a final status, and a bare LF counts as that line
  // too. Once complete, the head ignores further lines: the 500 after a finished 200 leaves 200 in
  // place. "2x0" is not taken as a status, so the status stays 0 and the empty line completes
  // nothing.
  const std::vector<Case> cases = {
      {"an interim head alone", {"HTTP/1.1 100 Continue\r\n", "\r\n"}, false, 100},
      {"the final head after two interim ones",
       {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 103 Early Hints\r\n", "Link: </a>\r\n", "\r\n",
        "HTTP/1.1 404 Not Found\r\n", "Content-Length: 0\r\n", "\r\n"},
       true,
       404},
      {"trailers after the final head change nothing",
       {"HTTP/1.1 200 OK\r\n", "\n", "HTTP/1.1 500 Oops\r\n"},
       true,
       200},
      {"a status line without three digits", {"HTTP/1.1 2x0 OK\r\n", "\r\n"}, false, 0},
  };
  for (const auto& c : cases) {
    // A head carries its state from line to line, so each row needs a new one.
    ResponseHead head;
    for (auto line : c.lines) head.take_line(line);
    EXPECT_EQ(head.complete(), c.complete) << c.what;
    EXPECT_EQ(head.status(), c.status) << c.what;
  }
}

TEST(HttpExchange, CapsTheBodyAtTenMebibytes) {
  struct Case {
    const char* status_line;
    std::size_t size;
    std::optional<std::uint16_t> status;  // nothing: rejected with the too-big text
  };
  // The limit itself is allowed: exactly kMaxBodyBytes comes back whole, and one byte more is
  // refused for a 200.
  const std::vector<Case> cases = {
      {"HTTP/1.1 200 OK", kMaxBodyBytes, 200},
      {"HTTP/1.1 200 OK", kMaxBodyBytes + 1, std::nullopt},
      {"HTTP/1.1 500 Internal Server Error", kMaxBodyBytes + 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.status_line) + " with " + std::to_string(c.size) + " bytes");
    ScriptedServer server = answering(reply(c.status_line, std::string(c.size, 'x')));
    auto result = perform_http_request({"GET", server.url("/big"), {}, std::nullopt});
    if (!c.status) {
      ASSERT_TRUE(std::holds_alternative<std::string>(result));
      // The text is compared in full, so a change in its wording fails here.
      EXPECT_EQ(std::get<std::string>(result), "response too big for into_string");
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(result)) << std::get<std::string>(result);
    EXPECT_EQ(std::get<HttpResponse>(result).status, *c.status);
    // A 500 that is too big still reaches the page, without its body.
    EXPECT_EQ(std::get<HttpResponse>(result).body.size(), c.size > kMaxBodyBytes ? 0 : c.size);
  }
}

TEST(HttpExchange, ASilentServerEndsInTheClientsTimeOut) {
  ScriptedServer server([](ServerConnection& c) {
    c.read_request();
    // Keeps the connection open without a word, so neither an answer nor a close can end the call
    // before the time-out.
    c.hold_open();
  });
  // The second argument replaces the usual time-out, which keeps the test short.
  auto result = perform_http_request({"GET", server.url("/slow"), {}, std::nullopt}, 300ms);
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_NE(std::get<std::string>(result).find("timed out"), std::string::npos) << std::get<std::string>(result);
}

TEST(HttpExchange, ASilentBodyAfterTheHeadIsAReadFailureOnlyBelow400) {
  // One status on each side of 400, with the same stalled body.
  for (const std::uint16_t status : {200, 401}) {
    SCOPED_TRACE(status);
    ScriptedServer server([status](ServerConnection& c) {
      c.read_request();
      // The head promises 10 bytes and 2 arrive, so the client goes on waiting for the rest until
      // the 300 ms are over.
      c.send("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: 10\r\n\r\nab");
      c.hold_open();
    });
    auto result = perform_http_request({"GET", server.url("/"), {}, std::nullopt}, 300ms);
    if (status < 400) {
      ASSERT_TRUE(std::holds_alternative<std::string>(result));
      EXPECT_NE(std::get<std::string>(result).find("timed out"), std::string::npos);
    } else {
      ASSERT_TRUE(std::holds_alternative<HttpResponse>(result));
      EXPECT_EQ(std::get<HttpResponse>(result).status, status);
      // The "ab" already received is dropped: the page gets the status with an empty body and not
      // a part that looks whole.
      EXPECT_EQ(std::get<HttpResponse>(result).body, "");
    }
  }
}

TEST(HttpExchange, RefusesWhatCouldInjectOrLeaveHttpBeforeConnecting) {
  // A server is running although no request may reach it, because its connection count is what
  // proves the refusals come before connecting.
  ScriptedServer server = answering(reply("HTTP/1.1 200 OK", "ok"));
  const std::string base = server.url("/");
  struct Case {
    const char* what;
    HttpRequestArgs args;
  };
  // Texts with a NUL are built with their length, 3 for the header value and 7 for the end of the
  // URL, or they would stop at the NUL and be harmless. The line break in the method would put a
  // complete request of its own in front of the real one. The ftp URL names the running server's
  // port, so an attempt to connect would be counted.
  const std::vector<Case> cases = {
      {"line break in a header value", {"GET", base, {{"X-A", "b\r\nX-Injected: 1"}}, std::nullopt}},
      {"bare line feed in a header value", {"GET", base, {{"X-A", "b\nc"}}, std::nullopt}},
      {"NUL in a header value", {"GET", base, {{"X-A", std::string("b\0c", 3)}}, std::nullopt}},
      {"colon in a header name", {"GET", base, {{"X-A: b", "c"}}, std::nullopt}},
      {"empty header name", {"GET", base, {{"", "c"}}, std::nullopt}},
      {"line break in the method", {"GET / HTTP/1.1\r\nX: y\r\n\r\nGET", base, {}, std::nullopt}},
      {"empty method", {"", base, {}, std::nullopt}},
      {"NUL in the URL", {"GET", base + std::string("\0/other", 7), {}, std::nullopt}},
      {"file URL", {"GET", "file:///etc/passwd", {}, std::nullopt}},
      {"ftp URL", {"GET", "ftp://127.0.0.1:" + std::to_string(server.port()) + "/", {}, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = perform_http_request(c.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_NE(std::get<std::string>(result), "");
  }
  // Checked after all rows, so a single connection from one of them fails the test.
  EXPECT_EQ(server.accepted(), 0);
}

TEST(HttpExchange, NoAnswerGivesTheClientsText) {
  int port = 0;
  {
    // Starting a real server and letting it go yields a port number that was free a moment ago,
    // which a fixed number could not promise.
    ScriptedServer closed([](ServerConnection&) {});
    port = closed.port();
  }  // nobody listens there any more
  auto result = perform_http_request({"GET", "http://127.0.0.1:" + std::to_string(port) + "/", {}, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  // The first letter is left out so that both "Connect" and "connect" match.
  EXPECT_NE(std::get<std::string>(result).find("onnect"), std::string::npos) << std::get<std::string>(result);
}

TEST(HttpRequestCommand, AnswersStatusThenBodyAndReadsItsArgumentsInOrder) {
  test_support::FakeHost host;
  oauth::OauthState oauth;
  SseState sse;
  test_support::UnreachableSecretStore secrets;
  // The command gets its surroundings from here; the host and the states are declared first
  // because env is built from them.
  framework::CommandEnv env{host, oauth, sse, secrets, test_support::test_system()};
  ScriptedServer server = answering(reply("HTTP/1.1 201 Created", "made"));

  // A null body is accepted and means the same as none.
  auto ok = http_request_command(
      env, Json{{"method", "POST"}, {"url", server.url("/")}, {"headers", Json::object()}, {"body", nullptr}});
  ASSERT_TRUE(ok.ok()) << ok.error_text();
  // The text is compared and not the object, which fixes the order: status stands before body,
  // although sorting by name would put body first.
  EXPECT_EQ(ok.json().dump(), R"({"status":201,"body":"made"})");

  // Both headers and body are left out, and headers is the one reported: it has to be present,
  // even if it is an empty object as in the call above.
  auto missing = http_request_command(env, Json{{"method", "GET"}, {"url", server.url("/")}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error_text(),
            "invalid args `headers` for command `http_request`: command http_request missing required key headers");
}

}  // namespace
}  // namespace chronodeck::brix_http
