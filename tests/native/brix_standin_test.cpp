// The HTTP bridge and the live-event reader against the project's brix
// stand-in (tools/brix-standin): a real server speaking TLS and event streams.
// Skips when Node.js is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "brix_http/http_exchange.h"
#include "brix_http/sse_commands.h"
#include "brix_http/sse_state.h"
#include "framework/command_env.h"
#include "oauth/oauth_state.h"
#include "support/fake_host.h"
#include "support/standin_process.h"
#include "support/test_system.h"
#include "support/unreachable_secret_store.h"

namespace chronodeck::brix_http {
namespace {

using namespace std::chrono_literals;

class BrixStandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs, so stop_all must cope
    // with no stream open.
    if (!standin_.started()) GTEST_SKIP() << "the stand-in did not start (is Node.js installed?)";
    http_ = standin_.http();
    https_ = standin_.https();
  }

  // Runs before the members are destroyed, so a stream left open by a failed assertion is stopped
  // while the host still exists.
  void TearDown() override { sse.stop_all(5s); }

  Json post_json(const std::string& path, const Json& body) { return standin_.call("POST", path, body); }

  // Drains the fake main thread until a message of stream `id` satisfies `match`.
  std::optional<Json> wait_for_message(std::uint32_t id, const std::function<bool(const Json&)>& match) {
    // Each pass goes through all messages so far, so one that came before the call counts too. The
    // last match in the list wins, and the result is empty if draining ends without one.
    std::optional<Json> found;
    host.drain_until([&] {
      for (const auto& m : host.emitted_payloads("brix-sse")) {
        if (m["id"] == id && match(m)) found = m;
      }
      return found.has_value();
    });
    return found;
  }

  test_support::StandinProcess standin_;
  std::string http_;
  std::string https_;
  test_support::FakeHost host;
  oauth::OauthState oauth;
  SseState sse;
  test_support::UnreachableSecretStore secrets;
  // Stands last because members are built in the order of declaration and this one is made from
  // those above.
  framework::CommandEnv env{host, oauth, sse, secrets, test_support::test_system()};
};

TEST_F(BrixStandinTest, CertificatesAreCheckedAndProblemsComeBackAsAnswers) {
  // The stand-in's CA is made at its start and trusted by nobody.
  auto untrusted = perform_http_request({"GET", https_ + "/api/ext/v1/me", {}, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<std::string>(untrusted));
  EXPECT_NE(std::get<std::string>(untrusted).find("certificate"), std::string::npos)
      << std::get<std::string>(untrusted);

  // A refusal by the server is still an HTTP answer, so status 401 comes back as a response; the
  // failed TLS exchange above comes back as text.
  auto unauthorized = perform_http_request({"GET", http_ + "/api/ext/v1/me", {}, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(unauthorized)) << std::get<std::string>(unauthorized);
  EXPECT_EQ(std::get<HttpResponse>(unauthorized).status, 401);
  // With exceptions off, a body that is no JSON becomes a discarded value, for which contains is
  // false, so the check fails and prints the body.
  const Json problem = Json::parse(std::get<HttpResponse>(unauthorized).body, nullptr, false);
  EXPECT_TRUE(problem.contains("type")) << std::get<HttpResponse>(unauthorized).body;
}

TEST_F(BrixStandinTest, ALiveStreamDeliversPushedEventsUntilClosed) {
  const Json tokens = post_json("/__standin/tokens", Json::object());
  ASSERT_TRUE(tokens.contains("access_token")) << tokens.dump();
  const std::string bearer = "Bearer " + tokens["access_token"].get<std::string>();

  auto opened =
      sse_open_command(env, Json{{"id", 11},
                                 {"url", http_ + "/api/ext/v1/events?topics=timer,worklogs&device=native-test"},
                                 {"headers", Json{{"Authorization", bearer}}}});
  ASSERT_TRUE(opened.ok());
  // An event pushed before the server has the stream could be missed, so the test waits for ready
  // first.
  ASSERT_TRUE(wait_for_message(11, [](const Json& m) { return m["event"] == "ready"; })) << "no ready event";

  // In the event stream format a line break ends a data line, so this text travels as two of them
  // and the reader must join them again with a line feed.
  post_json("/__standin/events", Json{{"event", "native-test"}, {"data", "hello\nworld"}});
  auto pushed = wait_for_message(11, [](const Json& m) { return m["event"] == "native-test"; });
  ASSERT_TRUE(pushed);
  EXPECT_EQ((*pushed)["data"], "hello\nworld");
  EXPECT_EQ((*pushed)["closed"], false);

  ASSERT_TRUE(sse_close_command(env, Json{{"id", 11}}).ok());
  auto last = wait_for_message(11, [](const Json& m) { return m["closed"] == true; });
  ASSERT_TRUE(last);
  // A close asked for by command carries neither error nor status, which sets it apart from a
  // stream that the server refused.
  EXPECT_TRUE((*last)["error"].is_null());
  EXPECT_TRUE((*last)["status"].is_null());
}

TEST_F(BrixStandinTest, AnExpiredTokenEndsTheStreamWithTheServersAnswer) {
  auto opened = sse_open_command(env, Json{{"id", 12},
                                           {"url", http_ + "/api/ext/v1/events?topics=timer&device=native-test"},
                                           {"headers", Json{{"Authorization", "Bearer not-a-token"}}}});
  // Opening succeeds although the token is bad; the refusal arrives as the closing message.
  ASSERT_TRUE(opened.ok());
  auto last = wait_for_message(12, [](const Json& m) { return m["closed"] == true; });
  ASSERT_TRUE(last);
  EXPECT_EQ((*last)["status"], 401);
  EXPECT_TRUE((*last)["data"].is_string());
  // The host is new for each test, so a count of one means that neither a ready event nor a second
  // closing message was sent.
  EXPECT_EQ(host.emitted_payloads("brix-sse").size(), 1u);
}

}  // namespace
}  // namespace chronodeck::brix_http
