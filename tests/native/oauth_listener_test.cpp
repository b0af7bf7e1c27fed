// The sign-in's loopback listener with real sockets and a real curl as the browser.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <thread>

#include "brix_http/sse_state.h"
#include "framework/command_env.h"
#include "oauth/loopback_listener.h"
#include "oauth/oauth_commands.h"
#include "oauth/oauth_state.h"
#include "oauth/redirect_request_line.h"
#include "support/fake_host.h"
#include "support/test_system.h"
#include "support/unreachable_secret_store.h"
#include "support/wait_until.h"

namespace chronodeck::oauth {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Content-Length counts bytes, not characters: the body has 252 characters, but eleven of them at
// two or three bytes in UTF-8 bring it to 264. A change to the text must change the number too.
const std::string kExpectedReply =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 264\r\nConnection: close\r\n\r\n"
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Chronodeck</title></head><body "
    "style=\"font-family:sans-serif;padding:2rem;text-align:center\"><h3>Přihlášení dokončeno ✅</h3>"
    "<p>Tuto kartu můžete zavřít a vrátit se do Chronodeck.</p></body></html>";

// The output of a command line, or nothing when it could not be run.
std::string run_capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  // An empty result stands for failure here, so callers compare the text itself.
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

base::UniqueFd connect_to(std::uint16_t port) {
  base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // An empty descriptor means the connection was refused, which the tests read as "the listener is
  // closed". Success does not mean accepted: the kernel completes the connection while it still
  // waits in the listener's queue.
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return base::UniqueFd();
  return fd;
}

// Connections waiting to be accepted by the loopback listener on `port` (the
// kernel's view in /proc/net/tcp); none once the listener is closed.
int waiting_to_be_accepted(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // the column names
  char local[16];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  while (std::getline(table, line)) {
    char address[64], remote[64], state[8];
    unsigned tx = 0, rx = 0;
    // The slot number is skipped and not counted, so a complete row yields five conversions.
    if (std::sscanf(line.c_str(), " %*d: %63s %63s %7s %x:%x", address, remote, state, &tx, &rx) != 5) continue;
    // State 0A is LISTEN, and for a listening socket the receive queue column holds the number of
    // connections not yet accepted. Other sockets on the same port have other states and are
    // passed over.
    if (std::string(address) == local && std::string(state) == "0A") return static_cast<int>(rx);
  }
  return 0;
}

// Blocks until the peer closes. A reset ends the loop as well, so a dropped connection gives
// whatever arrived before it.
std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

class OauthListenerTest : public ::testing::Test {
 protected:
  std::uint16_t listen() {
    auto port = oauth_listen_command(env, Json::object());
    EXPECT_TRUE(port.ok()) << port.error_text();
    return port.json().get<std::uint16_t>();
  }
  std::future<CommandOutcome> start_redirect(std::uint16_t port) {
    // The command blocks until the sign-in ends, so it runs on its own thread while the test plays
    // the browser. The future's destructor waits for that thread, so the fixture's members outlive
    // it even when an ASSERT returns early.
    return std::async(std::launch::async, [this, port] { return oauth_redirect_command(env, Json{{"port", port}}); });
  }
  CommandOutcome cancel(std::uint16_t port) { return oauth_cancel_command(env, Json{{"port", port}}); }

  test_support::FakeHost host;
  oauth::OauthState oauth;
  brix_http::SseState sse;
  test_support::UnreachableSecretStore secrets;
  // Built from the members above, so it must stay declared after them. The commands work on the
  // same `oauth` object that the tests inspect directly.
  framework::CommandEnv env{host, oauth, sse, secrets, test_support::test_system()};
};

TEST_F(OauthListenerTest, TheBrowsersRedirectGetsTheCompletionPageAndItsTargetComesBack) {
  const std::uint16_t port = listen();
  auto redirect = start_redirect(port);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/callback?code=abc&state=xyz";
  // The headers are included so that the full reply can be compared, and the single quotes keep
  // the shell from taking "&" as the end of the command. The time limit stops a hang if no reply
  // comes.
  const std::string seen = run_capture("curl -s -i --max-time 10 '" + url + "'");
  EXPECT_EQ(seen, kExpectedReply);

  ASSERT_EQ(redirect.wait_for(5s), std::future_status::ready);
  auto outcome = redirect.get();
  ASSERT_TRUE(outcome.ok()) << outcome.error_text();
  EXPECT_EQ(outcome.json(), "/callback?code=abc&state=xyz");

  // The wait is over: the listener is gone and so is the flag entry.
  EXPECT_FALSE(connect_to(port));
  EXPECT_FALSE(oauth.cancel_flags.contains(port));
}

TEST_F(OauthListenerTest, TheListenerIsLoopbackOnlyAndNotInheritedByChildren) {
  const std::uint16_t port = listen();
  // Taking the socket out of the table makes the test its owner, and no wait can find it there
  // afterwards.
  auto fd = oauth.listeners.take(port);
  ASSERT_TRUE(fd);
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(fd->get(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
  EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_EQ(ntohs(addr.sin_port), port);
  EXPECT_TRUE(::fcntl(fd->get(), F_GETFD) & FD_CLOEXEC);
}

TEST_F(OauthListenerTest, CancelEndsTheWaitAtTheNextPoll) {
  const std::uint16_t port = listen();
  auto redirect = start_redirect(port);
  // The wait has begun once it has taken the listener.
  ASSERT_TRUE(test_support::wait_until([&] { return !oauth.listeners.contains(port); }));
  const auto asked = Clock::now();
  ASSERT_TRUE(cancel(port).ok());
  ASSERT_EQ(redirect.wait_for(2s), std::future_status::ready);
  const auto took = Clock::now() - asked;
  auto outcome = redirect.get();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error_text(), "canceled");
  EXPECT_LT(took, 1s);  // one poll interval is 150 ms
  EXPECT_FALSE(connect_to(port));
}

TEST_F(OauthListenerTest, ASilentClientDoesNotHoldTheWaitPastACancel) {
  const std::uint16_t port = listen();
  auto redirect = start_redirect(port);
  // The client has to stay open until the end: closing it would finish the wait with an empty
  // target instead of "canceled".
  base::UniqueFd client = connect_to(port);
  ASSERT_TRUE(client);
  // Accepted, now reading a line that never comes.
  ASSERT_TRUE(test_support::wait_until([&] { return waiting_to_be_accepted(port) == 0; }));
  ASSERT_TRUE(cancel(port).ok());
  ASSERT_EQ(redirect.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(redirect.get().error_text(), "canceled");
}

TEST_F(OauthListenerTest, PortsThatAreNotPending) {
  // Never listened.
  auto unknown = oauth_redirect_command(env, Json{{"port", 1}});
  EXPECT_EQ(unknown.error_text(), "no pending oauth listener");

  // Cancelled before the wait began: the listener is closed, the set flag stays.
  const std::uint16_t port = listen();
  ASSERT_TRUE(cancel(port).ok());
  EXPECT_FALSE(connect_to(port));
  EXPECT_EQ(oauth_redirect_command(env, Json{{"port", port}}).error_text(), "no pending oauth listener");

  // Cancel of a port nobody knows answers null and changes nothing.
  const std::uint16_t other = listen();
  // Picks a neighbouring port that is a valid u16: 65535 + 1 would wrap to 0 in the cast, so 65534
  // is used there.
  auto nothing = cancel(static_cast<std::uint16_t>(other == 65535 ? 65534 : other + 1));
  ASSERT_TRUE(nothing.ok());
  EXPECT_TRUE(nothing.json().is_null());
  EXPECT_TRUE(oauth.listeners.contains(other));

  // 70000 is above 65535, so the command fails on its arguments before any listener is looked up.
  auto out_of_range = oauth_cancel_command(env, Json{{"port", 70000}});
  EXPECT_EQ(out_of_range.error_text(),
            "invalid args `port` for command `oauth_cancel`: invalid value: integer `70000`, expected u16");
}

struct WaitCase {
  const char* what;
  std::string sent;       // by the client; the client then closes its side
  bool close_after_send;  // false: stays silent after sending
  std::string result;     // the target, or the error text
  bool ok;
  bool answered;  // the completion page was written
};

TEST(WaitForRedirect, FirstLineCases) {
  // 5 + 9000 + 11 makes 9016 bytes, over the limit of 8192 passed below.
  const std::string overlong = "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n";
  const std::vector<WaitCase> cases = {
      {"a favicon request ends the wait too", "GET /favicon.ico HTTP/1.1\r\nHost: x\r\n\r\n", false, "/favicon.ico",
       true, true},
      {"a connection closed without a word gives the empty target", "", true, "", true, true},
      {"a line without a line feed before the end", "GET /cb?x=1", true, "/cb?x=1", true, true},
      {"a line of one piece", "GET\r\n", true, "", true, true},
      {"invalid UTF-8", "GET /\xFF HTTP/1.1\r\n", true, "stream did not contain valid UTF-8", false, false},
      {"a first line over 8 KiB", overlong, true, "redirect request line longer than 8192 bytes", false, false},
      {"a client that says half a line and waits runs into the deadline", "GET /cal", false,
       "Přihlášení vypršelo (nepřišlo přesměrování).", false, false},
  };
  // Each row gets a fresh listener, since one wait uses up its socket.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bound = bind_loopback_listener();
    ASSERT_TRUE(std::holds_alternative<BoundListener>(bound));
    auto& listener = std::get<BoundListener>(bound);
    const std::uint16_t port = listener.port;
    // The socket moves into the lambda, and the lambda is mutable so that it can be moved on into
    // the call. After that the wait alone owns the listener.
    auto wait = std::async(std::launch::async, [fd = std::move(listener.socket)]() mutable {
      return wait_for_redirect(std::move(fd), base::make_stop_flag(), RedirectWaitLimits{1500ms, 150ms, 8192});
    });
    base::UniqueFd client = connect_to(port);
    ASSERT_TRUE(client);
    ::send(client.get(), c.sent.data(), c.sent.size(), MSG_NOSIGNAL);
    // Closing only the sending side tells the listener that no more will come, while the client
    // can still receive the completion page.
    if (c.close_after_send) ::shutdown(client.get(), SHUT_WR);
    // Rows that stay silent still have their sending side open here, so the favicon row shows that
    // the first line alone is enough and that the rest of the request is not waited for.
    auto result = wait.get();
    if (c.ok) {
      ASSERT_TRUE(std::holds_alternative<RedirectTarget>(result)) << std::get<std::string>(result);
      EXPECT_EQ(std::get<RedirectTarget>(result).value, c.result);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(result));
      EXPECT_EQ(std::get<std::string>(result), c.result);
    }
    ::shutdown(client.get(), SHUT_WR);
    // Reading to the end proves both directions: answered rows match the page byte for byte, and
    // failed rows must not send even part of one.
    const std::string answer = read_all(client.get());
    EXPECT_EQ(answer, c.answered ? kExpectedReply : "");
  }
}

TEST(WaitForRedirect, NoRequestBeforeTheDeadlineEndsTheSignIn) {
  auto bound = bind_loopback_listener();
  ASSERT_TRUE(std::holds_alternative<BoundListener>(bound));
  // Nobody connects here, so the 400 ms limit has to end the wait for a connection, unlike the
  // half-line row above, where it ends the reading of a line.
  auto result = wait_for_redirect(std::move(std::get<BoundListener>(bound).socket), base::make_stop_flag(),
                                  RedirectWaitLimits{400ms, 150ms, 8192});
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_EQ(std::get<std::string>(result), kSignInTimedOutText);
}

TEST(RedirectRequestLine, TheTargetIsTheSecondPieceBetweenWhiteSpace) {
  // White space is meant in the Unicode sense: the ideographic space and the no-break space
  // separate pieces too, and runs count as one. The third piece is not checked, so "GET /a /b"
  // gives "/a", and a missing second piece gives an empty target.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"GET /callback?code=abc&state=xyz HTTP/1.1\r\n", "/callback?code=abc&state=xyz"},
      {"GET /favicon.ico HTTP/1.1\r\n", "/favicon.ico"},
      {"  GET \t /x   HTTP/1.1", "/x"},
      {"GET\xE3\x80\x80/ideographic-space\xC2\xA0HTTP/1.1", "/ideographic-space"},
      {"GET\r\n", ""},
      {"", ""},
      {"GET /a /b", "/a"},
  };
  for (const auto& [line, target] : cases) {
    EXPECT_EQ(request_target_of(line), target) << line;
  }
}

}  // namespace
}  // namespace chronodeck::oauth
